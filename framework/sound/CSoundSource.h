// One Ogg Vorbis sound to decode: a file, a byte array or an RCDATA resource, read through the program's own
// vorbisfile callbacks.
#pragma once

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/win/Windows.h"

// The reader over a byte array or a resource.
struct CSoundMemoryReader {
    const unsigned char* data = nullptr;
    unsigned long position = 0;
    unsigned long size = 0;
};

// vorbisfile callbacks: the data source is a FILE* for the file ones and a CSoundMemoryReader* for the memory ones.
std::size_t OggFileRead(void* destination, std::size_t size, std::size_t count, void* source);
int OggFileSeek(void* source, ogg_int64_t offset, int origin);
long OggFileTell(void* source);
std::size_t OggMemRead(void* destination, std::size_t size, std::size_t count, void* source);
// A position outside the block fails and leaves the reader where it was.
int OggMemSeek(void* source, ogg_int64_t offset, int origin);
long OggMemTell(void* source);
// Sources close themselves when the sound system goes.
int OggNoClose(void* source);

class CSoundSource {
public:
    CSoundSource();
    ~CSoundSource();
    CSoundSource(const CSoundSource&) = delete;
    CSoundSource& operator=(const CSoundSource&) = delete;

    // Each opens the source once; false when it is not a readable Ogg Vorbis stream of one or two channels, cannot
    // return to its start, or is refused by VorbisFileCheck.
    bool OpenMemory(const void* data, unsigned long size);
    // A decimal name is a resource id, anything else a file path.
    bool OpenByName(const std::wstring& name);
    bool OpenFile(const std::wstring& path);
    bool OpenResource(unsigned long id);

    // Decodes up to bytes of 16-bit signed little-endian PCM, never past the total; fewer at the end of the data
    // or at a decoder error.
    unsigned long ReadPcm(void* destination, unsigned long bytes);
    // Every start plays from the beginning.
    void Rewind();

    int Channels() const { return m_channels; }
    int Rate() const { return m_rate; }
    int BytesPerFrame() const { return m_bytesPerFrame; }
    unsigned long TotalFrames() const { return m_totalFrames; }

private:
    bool OpenDecoder(void* dataSource, const ov_callbacks& callbacks);

    std::FILE* m_file = nullptr;
    HMODULE m_module = nullptr;
    CSoundMemoryReader m_memory;
    int m_channels = 0;
    int m_rate = 0;
    int m_bytesPerFrame = 0;
    unsigned long m_totalFrames = 0;
    OggVorbis_File m_vorbis{};
    bool m_decoderOpen = false;
};
