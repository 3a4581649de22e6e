#include "framework/sound/CSoundSource.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <boost/lexical_cast.hpp>

#include "framework/sound/VorbisFileCheck.h"
#include "platform/text/Utf8.h"

std::size_t OggFileRead(void* destination, std::size_t size, std::size_t count, void* source)
{
    return std::fread(destination, size, count, static_cast<std::FILE*>(source));
}

int OggFileSeek(void* source, ogg_int64_t offset, int origin)
{
    return fseeko(static_cast<std::FILE*>(source), static_cast<off_t>(offset), origin);
}

long OggFileTell(void* source) { return std::ftell(static_cast<std::FILE*>(source)); }

std::size_t OggMemRead(void* destination, std::size_t size, std::size_t count, void* source)
{
    auto* r = static_cast<CSoundMemoryReader*>(source);
    const std::size_t left = r->size - r->position;
    const std::size_t wanted = (size != 0 && count > left / size) ? left : size * count;
    const std::size_t n = std::min(wanted, left);
    std::memcpy(destination, r->data + r->position, n);
    r->position += static_cast<unsigned long>(n);
    return n;
}

int OggMemSeek(void* source, ogg_int64_t offset, int origin)
{
    auto* r = static_cast<CSoundMemoryReader*>(source);
    ogg_int64_t base = 0;
    switch (origin) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = r->position; break;
    case SEEK_END: base = r->size; break;
    default: return -1;
    }
    const ogg_int64_t size = r->size;
    // As a file refuses a position before its start, the block refuses any outside it: a seek that landed on
    // the nearest end instead would keep vorbisfile's bisection searching for ever. Compared without forming
    // base + offset, which could overflow.
    if (offset < -base || offset > size - base) return -1;
    r->position = static_cast<unsigned long>(base + offset);
    return 0;
}

long OggMemTell(void* source) { return static_cast<long>(static_cast<CSoundMemoryReader*>(source)->position); }

int OggNoClose(void*) { return 1; }

CSoundSource::CSoundSource() = default;

CSoundSource::~CSoundSource()
{
    if (m_decoderOpen) ov_clear(&m_vorbis);
    if (m_file != nullptr) std::fclose(m_file);
    if (m_module != nullptr && m_module != GetModuleHandleW(nullptr)) FreeLibrary(m_module);
}

namespace {

bool MemorySetupIsSafe(const CSoundMemoryReader& memory)
{
    VorbisFileCheck check;
    check.Feed(memory.data, memory.size);
    return check.Safe();
}

// Reads the whole file through the check, then returns to its start.
bool FileSetupIsSafe(std::FILE* file)
{
    VorbisFileCheck check;
    unsigned char chunk[1 << 16];
    std::size_t got = 0;
    while (check.Safe() && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) check.Feed(chunk, got);
    return std::fseek(file, 0, SEEK_SET) == 0 && check.Safe();
}

}  // namespace

bool CSoundSource::OpenDecoder(void* dataSource, const ov_callbacks& callbacks)
{
    if (ov_open_callbacks(dataSource, &m_vorbis, nullptr, 0, callbacks) != 0) return false;
    m_decoderOpen = true;
    const vorbis_info* info = ov_info(&m_vorbis, -1);
    // Frames are 2 or 4 bytes: more channels would not fit the buffers.
    if (info == nullptr || (info->channels != 1 && info->channels != 2)) return false;
    // Every play starts with a rewind: a stream that cannot go back to its start is damaged.
    if (ov_pcm_seek(&m_vorbis, 0) != 0) return false;
    m_channels = info->channels;
    m_rate = static_cast<int>(info->rate);
    m_bytesPerFrame = m_channels == 1 ? 2 : 4;
    const ogg_int64_t total = ov_pcm_total(&m_vorbis, -1);
    m_totalFrames = total > 0 ? static_cast<unsigned long>(total) : 0;
    return true;
}

bool CSoundSource::OpenMemory(const void* data, unsigned long size)
{
    if (data == nullptr) return false;
    m_memory = CSoundMemoryReader{static_cast<const unsigned char*>(data), 0, size};
    if (!MemorySetupIsSafe(m_memory)) return false;
    return OpenDecoder(&m_memory, ov_callbacks{OggMemRead, OggMemSeek, OggNoClose, OggMemTell});
}

bool CSoundSource::OpenByName(const std::wstring& name)
{
    unsigned long id = 0;
    try {
        id = boost::lexical_cast<unsigned long>(name);
    } catch (const boost::bad_lexical_cast&) {
        return OpenFile(name);
    }
    return OpenResource(id);
}

bool CSoundSource::OpenFile(const std::wstring& path)
{
    m_file = std::fopen(platform::ToUtf8(path).c_str(), "rb");
    if (m_file == nullptr || !FileSetupIsSafe(m_file)) return false;
    return OpenDecoder(m_file, ov_callbacks{OggFileRead, OggFileSeek, OggNoClose, OggFileTell});
}

bool CSoundSource::OpenResource(unsigned long id)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(static_cast<unsigned>(id)), RT_RCDATA);
    if (resource == nullptr) {
        module = LoadLibraryExW(L"Animations.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (module == nullptr) return false;
        resource = FindResourceW(module, MAKEINTRESOURCEW(static_cast<unsigned>(id)), RT_RCDATA);
        if (resource == nullptr) {
            FreeLibrary(module);
            return false;
        }
    }
    m_module = module;
    const DWORD size = SizeofResource(module, resource);
    const void* data = LockResource(LoadResource(module, resource));
    if (data == nullptr) return false;
    m_memory = CSoundMemoryReader{static_cast<const unsigned char*>(data), 0, size};
    if (!MemorySetupIsSafe(m_memory)) return false;
    return OpenDecoder(&m_memory, ov_callbacks{OggMemRead, OggMemSeek, OggNoClose, OggMemTell});
}

unsigned long CSoundSource::ReadPcm(void* destination, unsigned long bytes)
{
    if (!m_decoderOpen) return 0;
    const ogg_int64_t tell = ov_pcm_tell(&m_vorbis);
    const ogg_int64_t leftFrames = tell < 0 ? 0 : std::max<ogg_int64_t>(0, static_cast<ogg_int64_t>(m_totalFrames) - tell);
    const unsigned long wanted =
        static_cast<unsigned long>(std::min<ogg_int64_t>(bytes, leftFrames * m_bytesPerFrame));
    auto* out = static_cast<char*>(destination);
    unsigned long gathered = 0;
    int bitstream = 0;
    while (gathered < wanted) {
        const int ask = static_cast<int>(std::min<unsigned long>(wanted - gathered, INT_MAX));
        const long got = ov_read(&m_vorbis, out + gathered, ask, 0, 2, 1, &bitstream);
        if (got <= 0) break;
        gathered += static_cast<unsigned long>(got);
    }
    return gathered;
}

void CSoundSource::Rewind()
{
    if (m_decoderOpen) ov_pcm_seek(&m_vorbis, 0);
}
