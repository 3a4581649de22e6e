#include "VideoSupport.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/resources/Embedded.h"

namespace video_test {

namespace {

void AppendPage(Bytes& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

void Flush(ogg_stream_state& stream, Bytes& out)
{
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
}

void PageOut(ogg_stream_state& stream, Bytes& out)
{
    ogg_page page;
    while (ogg_stream_pageout(&stream, &page) != 0) AppendPage(out, page);
}

// A packet with its own copy of the bytes: libogg moves its buffer as pages go in.
struct Packet {
    ogg_packet header;
    std::vector<unsigned char> bytes;
    ogg_packet Get()
    {
        ogg_packet p = header;
        p.packet = bytes.data();
        return p;
    }
};

// Every packet of the first stream of the file, in order.
std::vector<Packet> Packets(const Bytes& video, ogg_sync_state& sync, ogg_stream_state& stream)
{
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(video.size()));
    std::memcpy(buffer, video.data(), video.size());
    ogg_sync_wrote(&sync, static_cast<long>(video.size()));
    std::vector<Packet> packets;
    ogg_page page;
    bool started = false;
    while (ogg_sync_pageout(&sync, &page) > 0) {
        if (!started) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            started = true;
        }
        if (ogg_stream_pagein(&stream, &page) != 0) continue;
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) > 0)
            packets.push_back(Packet{packet, std::vector<unsigned char>(packet.packet, packet.packet + packet.bytes)});
    }
    return packets;
}

unsigned char Clamp(int value) { return static_cast<unsigned char>(std::clamp(value >> 6, 0, 255)); }

}  // namespace

Bytes Compiled(const std::string& name)
{
    const platform::EmbeddedResource* found = nullptr;
    if (name.find_first_not_of("0123456789") == std::string::npos)
        found = platform::FindEmbeddedResource(10, static_cast<unsigned>(std::stoul(name)));
    else
        found = platform::FindEmbeddedArray(name);
    if (found == nullptr) throw std::runtime_error("no compiled video " + name);
    return Bytes(found->data, found->data + found->size);
}

Bytes MakeVideo(const Geometry& g, const std::function<void(int, Picture&)>& paint)
{
    th_info info;
    th_info_init(&info);
    info.frame_width = static_cast<ogg_uint32_t>((g.pictureX + g.pictureWidth + 15) & ~15);
    info.frame_height = static_cast<ogg_uint32_t>((g.pictureY + g.pictureHeight + 15) & ~15);
    info.pic_width = static_cast<ogg_uint32_t>(g.pictureWidth);
    info.pic_height = static_cast<ogg_uint32_t>(g.pictureHeight);
    info.pic_x = static_cast<ogg_uint32_t>(g.pictureX);
    info.pic_y = static_cast<ogg_uint32_t>(g.pictureY);
    info.pixel_fmt = TH_PF_420;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.fps_numerator = static_cast<ogg_uint32_t>(g.fps);
    info.fps_denominator = 1;
    info.quality = 63;
    info.keyframe_granule_shift = 6;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    if (encoder == nullptr) throw std::runtime_error("th_encode_alloc");

    Bytes out;
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x5EED);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    // The first header alone on the first page, the other two on the next.
    for (int n = 0; th_encode_flushheader(encoder, &comment, &packet) > 0; ++n) {
        ogg_stream_packetin(&stream, &packet);
        if (n == 0) Flush(stream, out);
    }
    Flush(stream, out);

    const int fw = static_cast<int>(info.frame_width), fh = static_cast<int>(info.frame_height);
    std::vector<unsigned char> planes[3] = {std::vector<unsigned char>(static_cast<std::size_t>(fw * fh), 16),
                                            std::vector<unsigned char>(static_cast<std::size_t>(fw * fh / 4), 128),
                                            std::vector<unsigned char>(static_cast<std::size_t>(fw * fh / 4), 128)};
    const int cw = (g.pictureWidth + 1) / 2, ch = (g.pictureHeight + 1) / 2;
    for (int k = 0; k < g.frames; ++k) {
        Picture picture{std::vector<unsigned char>(static_cast<std::size_t>(g.pictureWidth * g.pictureHeight), 16),
                        std::vector<unsigned char>(static_cast<std::size_t>(cw * ch), 128),
                        std::vector<unsigned char>(static_cast<std::size_t>(cw * ch), 128)};
        paint(k, picture);
        for (int r = 0; r < g.pictureHeight; ++r)
            std::memcpy(&planes[0][static_cast<std::size_t>((g.pictureY + r) * fw + g.pictureX)],
                        &picture.y[static_cast<std::size_t>(r * g.pictureWidth)], static_cast<std::size_t>(g.pictureWidth));
        for (int r = 0; r < ch; ++r) {
            const auto at = static_cast<std::size_t>((g.pictureY / 2 + r) * (fw / 2) + g.pictureX / 2);
            std::memcpy(&planes[1][at], &picture.u[static_cast<std::size_t>(r * cw)], static_cast<std::size_t>(cw));
            std::memcpy(&planes[2][at], &picture.v[static_cast<std::size_t>(r * cw)], static_cast<std::size_t>(cw));
        }
        th_ycbcr_buffer buffer;
        buffer[0] = {fw, fh, fw, planes[0].data()};
        buffer[1] = {fw / 2, fh / 2, fw / 2, planes[1].data()};
        buffer[2] = {fw / 2, fh / 2, fw / 2, planes[2].data()};
        if (th_encode_ycbcr_in(encoder, buffer) != 0) throw std::runtime_error("th_encode_ycbcr_in");
        while (th_encode_packetout(encoder, k == g.frames - 1, &packet) > 0) {
            ogg_stream_packetin(&stream, &packet);
            PageOut(stream, out);
        }
    }
    Flush(stream, out);
    ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
    return out;
}

Bytes EditPackets(const Bytes& video, const std::function<void(int, std::vector<unsigned char>&)>& edit)
{
    ogg_sync_state sync;
    ogg_stream_state in{};
    std::vector<Packet> packets = Packets(video, sync, in);
    Bytes out;
    ogg_stream_state stream;
    ogg_stream_init(&stream, in.serialno);
    for (std::size_t i = 0; i < packets.size(); ++i) {
        ogg_packet p = packets[i].header;
        std::vector<unsigned char> bytes = packets[i].bytes;
        edit(static_cast<int>(i), bytes);
        if (bytes.empty()) continue;
        p.packet = bytes.data();
        p.bytes = static_cast<long>(bytes.size());
        p.packetno = static_cast<ogg_int64_t>(i);
        ogg_stream_packetin(&stream, &p);
        // Each header on a page of its own.
        if (i < 3)
            Flush(stream, out);
        else
            PageOut(stream, out);
    }
    Flush(stream, out);
    ogg_stream_clear(&stream);
    ogg_stream_clear(&in);
    ogg_sync_clear(&sync);
    return out;
}

Reference DecodeReference(const Bytes& video, int frame)
{
    Reference ref;
    ogg_sync_state sync;
    ogg_stream_state stream{};
    std::vector<Packet> packets = Packets(video, sync, stream);
    th_info_init(&ref.info);
    th_comment comment;
    th_comment_init(&comment);
    th_setup_info* setup = nullptr;
    std::size_t i = 0;
    for (; i < packets.size(); ++i) {
        ogg_packet p = packets[i].Get();
        const int r = th_decode_headerin(&ref.info, &comment, &setup, &p);
        if (r == 0) break;
        if (r < 0) throw std::runtime_error("reference: bad header");
    }
    th_dec_ctx* decoder = th_decode_alloc(&ref.info, setup);
    for (; i < packets.size(); ++i, ++ref.frames) {
        ogg_packet p = packets[i].Get();
        th_decode_packetin(decoder, &p, nullptr);
        if (ref.frames != frame) continue;
        th_ycbcr_buffer buffer;
        th_decode_ycbcr_out(decoder, buffer);
        const int w = static_cast<int>(ref.info.pic_width), h = static_cast<int>(ref.info.pic_height);
        const int x0 = static_cast<int>(ref.info.pic_x), y0 = static_cast<int>(ref.info.pic_y);
        ref.pixels.resize(static_cast<std::size_t>(w * h * 4));
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                const int y = buffer[0].data[(y0 + r) * buffer[0].stride + x0 + c] - 16;
                const int u = buffer[1].data[(y0 + r) / 2 * buffer[1].stride + (x0 + c) / 2] - 128;
                const int v = buffer[2].data[(y0 + r) / 2 * buffer[2].stride + (x0 + c) / 2] - 128;
                unsigned char* px = &ref.pixels[static_cast<std::size_t>((r * w + c) * 4)];
                px[0] = Clamp(74 * y + 129 * u);
                px[1] = Clamp(74 * y - (25 * u + 52 * v));
                px[2] = Clamp(74 * y + 102 * v);
                px[3] = 0;
            }
        }
    }
    th_decode_free(decoder);
    th_setup_free(setup);
    th_comment_clear(&comment);
    ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return ref;
}

}  // namespace video_test
