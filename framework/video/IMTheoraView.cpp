#include "framework/video/IMTheoraView.h"

#include <algorithm>
#include <boost/bind/bind.hpp>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/render/IMResourceManager.h"
#include "framework/video/YUV420ToRGB32.h"
#include "platform/d3d9/IDirect3DDevice9.h"

using namespace boost::placeholders;

int IMTheoraView::s_textureCounter = 0;

namespace {

constexpr int kChunkBytes = 8192;
// The decoder's answer to a packet it cannot use.
constexpr int kBadPacket = -24;
// The device's largest texture: a header claiming more is damaged, and would make the decoder ask for gigabytes.
constexpr unsigned kLargestPicture = IDirect3DDevice9::kMaxTextureSize;

// On one thread nobody else can set an event, so a wait never blocks: after a decode that threw, the next frame
// request goes on instead of waiting for ever.
void Pass(CSoundEvent& event) { event.Wait(std::chrono::milliseconds(0)); }

int PowerOfTwoAtLeast(int size)
{
    int p = 1;
    while (p < size) p <<= 1;
    return p;
}

}  // namespace

IMTheoraView::IMTheoraView()
{
    ogg_sync_init(&m_sync);
    theora_info_init(&m_info);
    theora_comment_init(&m_comment);
}

IMTheoraView::~IMTheoraView()
{
    if (IMResourceManager* rm = IMResourceManager::s_instance) {
        rm->Release(m_frontTexture);
        rm->Release(m_backTexture);
    }
    ClearStructures();
}

void IMTheoraView::ClearStructures()
{
    ogg_stream_clear(&m_stream);
    // The decoder refers to the info, so it goes first.
    theora_clear(&m_state);
    theora_comment_clear(&m_comment);
    theora_info_clear(&m_info);
    ogg_sync_clear(&m_sync);
    m_stream = ogg_stream_state{};
    m_sync = ogg_sync_state{};
    m_page = ogg_page{};
    m_packet = ogg_packet{};
    m_comment = theora_comment{};
    m_info = theora_info{};
    m_state = theora_state{};
    m_yuv = yuv_buffer{};
}

int IMTheoraView::FeedChunk()
{
    const int chunk = std::min(m_size - m_readOffset, kChunkBytes);
    if (chunk <= 0) return 0;
    char* buffer = ogg_sync_buffer(&m_sync, chunk);
    if (buffer == nullptr) return 0;
    std::memcpy(buffer, m_data + m_readOffset, static_cast<std::size_t>(chunk));
    ogg_sync_wrote(&m_sync, chunk);
    m_readOffset += chunk;
    return chunk;
}

void IMTheoraView::ReadHeaders()
{
    int headers = 0;
    bool chosen = false;
    bool choosing = true;
    while (choosing) {
        if (FeedChunk() == 0) throw std::runtime_error("eof searched, terminate...");
        while (ogg_sync_pageout(&m_sync, &m_page) > 0) {
            if (ogg_page_bos(&m_page) == 0) {
                // A refusal (a page of another stream, or no stream chosen) is harmless here.
                ogg_stream_pagein(&m_stream, &m_page);
                choosing = false;
                break;
            }
            ogg_stream_state test{};
            if (ogg_stream_init(&test, ogg_page_serialno(&m_page)) != 0)
                throw std::runtime_error("error during ogg_stream_init");
            if (ogg_stream_pagein(&test, &m_page) != 0) {
                ogg_stream_clear(&test);
                throw std::runtime_error("error during ogg_stream_pagein");
            }
            const int got = ogg_stream_packetout(&test, &m_packet);
            if (got == -1) {
                ogg_stream_clear(&test);
                throw std::runtime_error("error during ogg_stream_packetout");
            }
            // Without a packet there is nothing to offer: the packet left over from before may point into a
            // stream that is gone.
            if (!chosen && got == 1 && theora_decode_header(&m_info, &m_comment, &m_packet) >= 0) {
                m_stream = test;
                chosen = true;
                headers = 1;
            } else {
                ogg_stream_clear(&test);
            }
        }
    }
    while (headers < 3) {
        int got = 0;
        while (headers < 3 && (got = ogg_stream_packetout(&m_stream, &m_packet)) != 0) {
            if (got < 0) throw std::runtime_error("error during ogg_stream_packetout");
            if (theora_decode_header(&m_info, &m_comment, &m_packet) != 0)
                throw std::runtime_error("error during theora_decode_header (corrupt stream)");
            ++headers;
        }
        if (ogg_sync_pageout(&m_sync, &m_page) > 0) {
            ogg_stream_pagein(&m_stream, &m_page);
        } else if (headers < 3 && FeedChunk() == 0) {
            throw std::runtime_error("eof searched. terminate...");
        }
    }
    if (m_info.width > kLargestPicture || m_info.height > kLargestPicture)
        throw std::runtime_error("error during theora_decode_header (corrupt stream)");
    if (theora_decode_init(&m_state, &m_info) != 0)
        throw std::runtime_error("error during theora_decode_header (corrupt stream)");
}

void IMTheoraView::Open(const void* data, int size)
{
    m_data = static_cast<const unsigned char*>(data);
    m_size = data != nullptr ? std::max(size, 0) : 0;
    ReadHeaders();

    IMResourceManager* rm = IMResourceManager::s_instance;
    const int width = static_cast<int>(m_info.frame_width);
    const int height = static_cast<int>(m_info.frame_height);
    const std::wstring counter = std::to_wstring(s_textureCounter);
    m_frontTexture = rm->CreateTexture(L"IMTheoraView1" + counter, width, height, D3DFMT_X8R8G8B8);
    m_backTexture = rm->CreateTexture(L"IMTheoraView2" + counter, width, height, D3DFMT_X8R8G8B8);
    ++s_textureCounter;
    SetTexture(m_frontTexture);
    SetSourceRect(RECT{0, 0, width, height});

    DecodeNextFrame();
}

void IMTheoraView::Unload()
{
    ReleaseTexture();
    if (IMResourceManager* rm = IMResourceManager::s_instance) {
        rm->Release(m_frontTexture);
        rm->Release(m_backTexture);
    }
    m_frontTexture = -1;
    m_backTexture = -1;
    ClearStructures();
}

bool IMTheoraView::NextPacket()
{
    while (ogg_stream_packetout(&m_stream, &m_packet) <= 0) {
        if (FeedChunk() == 0) return false;
        while (ogg_sync_pageout(&m_sync, &m_page) > 0) ogg_stream_pagein(&m_stream, &m_page);
    }
    return true;
}

void IMTheoraView::DecodePacket()
{
    if (theora_decode_packetin(&m_state, &m_packet) == kBadPacket)
        throw std::runtime_error("error during theora_decode_packetin...");
    if (theora_decode_YUVout(&m_state, &m_yuv) != 0) throw std::runtime_error("error during theora_decode_YUVout...");
}

void IMTheoraView::DecodeNextFrame()
{
    if (!NextPacket()) {
        m_lastFrame = m_decodedFrame;
        m_shownFrame = 0;
        m_ready.Set();
        return;
    }
    DecodePacket();
    ConvertIntoBackTexture();
    m_ready.Set();
}

void IMTheoraView::GoToFrame(int frame)
{
    Pass(m_ready);
    m_shownFrame = frame;
    m_requestedFrame = frame;
    SetTexture(m_backTexture);
    m_requestedFrame = frame + 1;
    std::swap(m_frontTexture, m_backTexture);
    m_request.Set();
    DecodeToFrame();
}

void IMTheoraView::Rewind()
{
    m_readOffset = 0;
    // The stream state goes too: the headers are read into a fresh one.
    ClearStructures();
    ogg_sync_init(&m_sync);
    theora_info_init(&m_info);
    theora_comment_init(&m_comment);
    ReadHeaders();
    m_decodedFrame = -1;
}

void IMTheoraView::DecodeToFrame()
{
    Pass(m_request);
    if (m_decodedFrame > m_requestedFrame) Rewind();
    while (m_decodedFrame < m_requestedFrame && m_requestedFrame <= m_lastFrame) {
        if (!NextPacket()) {
            m_lastFrame = m_decodedFrame;
            break;
        }
        DecodePacket();
        ++m_decodedFrame;
    }
    IMResourceManager* rm = IMResourceManager::s_instance;
    if (m_decodedFrame == m_requestedFrame && !rm->IsDeviceLost()) ConvertIntoBackTexture();
    m_ready.Set();
}

void IMTheoraView::ConvertIntoBackTexture()
{
    const int width = static_cast<int>(m_info.frame_width);
    const int height = static_cast<int>(m_info.frame_height);
    if (m_yuv.y == nullptr || width <= 0 || height <= 0) return;
    // This decoder counts the picture's offset from the top of the coded frame.
    const int x = static_cast<int>(m_info.offset_x);
    const int y = static_cast<int>(m_info.offset_y);
    const unsigned char* luma = m_yuv.y + static_cast<long>(y) * m_yuv.y_stride + x;
    const long chroma = static_cast<long>(y / 2) * m_yuv.uv_stride + x / 2;
    const unsigned char* u = m_yuv.u + chroma;
    const unsigned char* v = m_yuv.v + chroma;
    const int yStride = m_yuv.y_stride;
    const int uvStride = m_yuv.uv_stride;

    IMResourceManager* rm = IMResourceManager::s_instance;
    const int columns = (width + 15) & ~15;
    const int rows = (height + 1) & ~1;
    if (PowerOfTwoAtLeast(width) >= columns && PowerOfTwoAtLeast(height) >= rows) {
        rm->ProcessTexture(m_backTexture,
                           boost::bind(&ConvertYUVFrame, _1, _2, luma, u, v, yStride, uvStride, width, height));
        return;
    }
    // A picture under 9 pixels wide or 2 rows high: its surface cannot take the converter's whole rows, so the
    // rows are converted aside and only the picture is copied in.
    std::vector<unsigned char> aside(static_cast<std::size_t>(columns) * 4 * rows);
    ConvertYUVFrame(aside.data(), columns * 4, luma, u, v, yStride, uvStride, width, height);
    rm->ProcessTexture(m_backTexture, [&](unsigned char* bits, int pitch, int) {
        for (int r = 0; r < height; ++r)
            std::memcpy(bits + static_cast<long>(r) * pitch, aside.data() + static_cast<long>(r) * columns * 4,
                        static_cast<std::size_t>(width) * 4);
    });
}
