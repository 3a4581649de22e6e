#include "AssetDecode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <ogg/ogg.h>
#include <png.h>
#include <theora/theora.h>
#include <vorbis/vorbisfile.h>

#include "platform/resources/Embedded.h"

namespace assets_test {

Bytes Array(std::string_view name)
{
    const auto* e = platform::FindEmbeddedArray(name);
    return e ? Bytes(e->data, e->size) : Bytes();
}

Bytes Resource(unsigned type, unsigned id)
{
    const auto* e = platform::FindEmbeddedResource(type, id);
    return e ? Bytes(e->data, e->size) : Bytes();
}

namespace {

std::uint32_t BigEndian(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

Png DecodePng(Bytes data)
{
    Png png;
    if (data.size() < 33 || png_sig_cmp(data.data(), 0, 8) != 0)
        return png;
    for (size_t pos = 8; pos + 12 <= data.size();) {
        const std::uint32_t length = BigEndian(&data[pos]);
        png.chunks.emplace_back(reinterpret_cast<const char*>(&data[pos + 4]), 4);
        pos += 12 + static_cast<size_t>(length);
    }
    png.bitDepth = data[24];
    png.colourType = data[25];

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
        return png;
    image.format = PNG_FORMAT_RGBA;
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
    png.rgba.resize(PNG_IMAGE_SIZE(image));
    png.ok = png_image_finish_read(&image, nullptr, png.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return png;
}

namespace {

struct Reader {
    Bytes data;
    size_t pos = 0;
};

size_t ReadCb(void* dst, size_t size, size_t count, void* source)
{
    auto* r = static_cast<Reader*>(source);
    const size_t n = std::min(size * count, r->data.size() - r->pos);
    std::memcpy(dst, r->data.data() + r->pos, n);
    r->pos += n;
    return size ? n / size : 0;
}

int SeekCb(void* source, ogg_int64_t offset, int whence)
{
    auto* r = static_cast<Reader*>(source);
    const long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<long long>(r->pos)
                                                                       : static_cast<long long>(r->data.size());
    const long long to = base + offset;
    if (to < 0 || to > static_cast<long long>(r->data.size()))
        return -1;
    r->pos = static_cast<size_t>(to);
    return 0;
}

long TellCb(void* source)
{
    return static_cast<long>(static_cast<Reader*>(source)->pos);
}

}  // namespace

Sound DecodeSound(Bytes data)
{
    Sound sound;
    Reader reader{data};
    OggVorbis_File vf;
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, {ReadCb, SeekCb, nullptr, TellCb}) != 0)
        return sound;
    const vorbis_info* info = ov_info(&vf, -1);
    sound.rate = info->rate;
    sound.channels = info->channels;
    sound.frames = ov_pcm_total(&vf, -1);
    sound.serial = ov_serialnumber(&vf, -1);
    char buffer[8192];
    int section = 0;
    long got;
    long long read = 0;
    while ((got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
        for (long i = 0; i + 1 < got; i += 2) {
            std::int16_t sample;
            std::memcpy(&sample, buffer + i, 2);
            sound.peak = std::max(sound.peak, std::abs(static_cast<int>(sample)));
        }
        read += got;
    }
    sound.ok = got == 0 && read == sound.frames * sound.channels * 2;
    ov_clear(&vf);
    return sound;
}

Video ReadVideo(Bytes data)
{
    Video video;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(data.size()));
    std::memcpy(buffer, data.data(), data.size());
    ogg_sync_wrote(&sync, static_cast<long>(data.size()));

    theora_info info;
    theora_comment comment;
    theora_info_init(&info);
    theora_comment_init(&comment);
    ogg_stream_state stream;
    bool haveStream = false;
    int headers = 0;
    bool decoderReady = false;
    theora_state decoder{};
    ogg_page page;
    ogg_packet packet;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (!haveStream) {
            if (!ogg_page_bos(&page)) {
                video.error = "the first page begins no stream";
                break;
            }
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            haveStream = true;
        }
        if (ogg_stream_pagein(&stream, &page) != 0) {
            video.error = "a page of another stream";
            break;
        }
        int got;
        while ((got = ogg_stream_packetout(&stream, &packet)) != 0) {
            if (got < 0) {
                video.error = "a hole in the packets";
                break;
            }
            if (headers < 3) {
                if (theora_decode_header(&info, &comment, &packet) != 0) {
                    video.error = "a header theora refuses";
                    break;
                }
                if (++headers == 3) {
                    decoderReady = theora_decode_init(&decoder, &info) == 0;
                    if (!decoderReady)
                        video.error = "theora_decode_init failed";
                }
                continue;
            }
            if (!decoderReady)
                break;
            ++video.packets;
            if (packet.bytes == 0)
                ++video.emptyPackets;
            yuv_buffer yuv;
            if (theora_decode_packetin(&decoder, &packet) == 0 && theora_decode_YUVout(&decoder, &yuv) == 0)
                ++video.decodedFrames;
        }
        if (!video.error.empty())
            break;
    }
    if (headers == 3) {
        video.codedWidth = static_cast<int>(info.width);
        video.codedHeight = static_cast<int>(info.height);
        video.pictureWidth = static_cast<int>(info.frame_width);
        video.pictureHeight = static_cast<int>(info.frame_height);
        video.offsetX = static_cast<int>(info.offset_x);
        video.offsetY = static_cast<int>(info.offset_y);
        video.fpsNumerator = static_cast<int>(info.fps_numerator);
        video.fpsDenominator = static_cast<int>(info.fps_denominator);
        video.versionMajor = info.version_major;
        video.versionMinor = info.version_minor;
        video.yuv420 = info.pixelformat == OC_PF_420;
    }
    video.ok = decoderReady && video.error.empty();
    if (decoderReady)
        theora_clear(&decoder);
    if (haveStream)
        ogg_stream_clear(&stream);
    theora_comment_clear(&comment);
    theora_info_clear(&info);
    ogg_sync_clear(&sync);
    return video;
}

}  // namespace assets_test
