// The view that shows an Ogg Theora video held in memory, one frame of look-ahead, on two textures of its own.
#pragma once

#include <ogg/ogg.h>
#include <theora/theora.h>

#include "framework/sound/CSoundEvent.h"
#include "framework/video/IMAnimationView.h"
#include "framework/views/IMTextureView.h"

class IMTheoraView : public IMTextureView, public IMAnimationView {
public:
    // Texture names end in this counter's value; it grows by one per opened view.
    static int s_textureCounter;

    IMTheoraView();
    ~IMTheoraView() override;
    IMTheoraView(const IMTheoraView&) = delete;
    IMTheoraView& operator=(const IMTheoraView&) = delete;

    // Reads the headers, makes the two frame textures and decodes frame 0; the view shows black until the first
    // GoToFrame. The bytes are not copied: they must outlive the view. Throws std::runtime_error on bad data.
    void Open(const void* data, int size);

    // Frees the frame textures and the decoder at once, before the view itself goes; it shows nothing afterwards.
    void Unload();

    void GoToFrame(int frame) override;
    int GetCurrentFrame() override { return m_shownFrame; }
    int GetFirstFrame() override { return m_firstFrame; }
    int GetLastFrame() override { return m_lastFrame; }
    void SetFirstFrame(int frame) override { m_firstFrame = frame; }
    void SetLastFrame(int frame) override { m_lastFrame = frame; }

protected:
    void DecodeNextFrame();
    void DecodeToFrame();

private:
    // Hands the sync layer the next chunk of the data; 0 when the data are used up.
    int FeedChunk();
    void ReadHeaders();
    // The next packet of the chosen stream, feeding the sync layer as needed; false when the data are used up.
    bool NextPacket();
    void DecodePacket();
    void Rewind();
    void ConvertIntoBackTexture();
    void ClearStructures();

    ogg_stream_state m_stream{};
    ogg_sync_state m_sync{};
    ogg_page m_page{};
    ogg_packet m_packet{};
    theora_comment m_comment{};
    theora_info m_info{};
    theora_state m_state{};
    yuv_buffer m_yuv{};

    const unsigned char* m_data = nullptr;
    int m_size = 0;
    int m_readOffset = 0;

    int m_shownFrame = 0;
    int m_lastFrame = 2147483647;
    int m_firstFrame = 0;
    int m_frontTexture = -1;
    int m_backTexture = -1;
    int m_decodedFrame = 0;
    int m_requestedFrame = 0;

    CSoundEvent m_request;
    CSoundEvent m_ready;
};
