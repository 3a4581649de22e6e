#include "platform/dsound/SecondaryBuffer.h"

#include <algorithm>
#include <cstring>

namespace platform::dsound {

SecondaryBuffer::SecondaryBuffer(std::shared_ptr<Mixer> mixer, const WAVEFORMATEX& format, DWORD bytes)
    : m_mixer(std::move(mixer)), m_bytes(bytes), m_blockAlign(format.nBlockAlign), m_staging(bytes)
{
    m_voice.samples.assign(bytes / 2, 0);
    m_voice.channels = format.nChannels;
    m_voice.frames = bytes / m_blockAlign;
    m_voice.step = (static_cast<std::uint64_t>(format.nSamplesPerSec) << 32) / kOutputRate;
    std::lock_guard lock(m_mixer->Mutex());
    m_mixer->AddVoice(&m_voice);
}

SecondaryBuffer::~SecondaryBuffer()
{
    std::lock_guard lock(m_mixer->Mutex());
    m_mixer->RemoveVoice(&m_voice);
}

bool SecondaryBuffer::IsValid(const WAVEFORMATEX& f, DWORD bytes)
{
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) && f.wBitsPerSample == 16 &&
           f.nBlockAlign == 2 * f.nChannels && f.nSamplesPerSec >= DSBFREQUENCY_MIN &&
           f.nSamplesPerSec <= DSBFREQUENCY_MAX && bytes >= DSBSIZE_MIN && bytes <= DSBSIZE_MAX &&
           bytes % f.nBlockAlign == 0;
}

HRESULT SecondaryBuffer::QueryInterface(REFIID iid, void** out)
{
    if (out == nullptr) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (IsEqualGUID(iid, IID_IDirectSoundBuffer8)) {
        *out = static_cast<IDirectSoundBuffer8*>(this);
    } else if (IsEqualGUID(iid, IID_IDirectSoundBuffer)) {
        *out = static_cast<IDirectSoundBuffer*>(this);
    } else {
        return DSERR_NOINTERFACE;
    }
    AddRef();
    return DS_OK;
}

ULONG SecondaryBuffer::Release()
{
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

HRESULT SecondaryBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor)
{
    if (playCursor == nullptr && writeCursor == nullptr) return DSERR_INVALIDPARAM;
    std::lock_guard lock(m_mixer->Mutex());
    m_mixer->CatchUpLocked();
    m_mixer->NoteCursorReadLocked();
    const DWORD play = static_cast<DWORD>(m_voice.position >> 32) * m_blockAlign;
    if (playCursor != nullptr) *playCursor = play;
    // The mixer reads at the play cursor itself, so writing may start right there.
    if (writeCursor != nullptr) *writeCursor = play;
    return DS_OK;
}

HRESULT SecondaryBuffer::SetCurrentPosition(DWORD position)
{
    if (position >= m_bytes) return DSERR_INVALIDPARAM;
    std::lock_guard lock(m_mixer->Mutex());
    m_mixer->CatchUpLocked();
    m_voice.position = static_cast<std::uint64_t>(position / m_blockAlign) << 32;
    return DS_OK;
}

HRESULT SecondaryBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2, DWORD* bytes2,
                              DWORD flags)
{
    if (part1 == nullptr || bytes1 == nullptr || flags != 0 || offset >= m_bytes || bytes == 0 || bytes > m_bytes) {
        return DSERR_INVALIDPARAM;
    }
    const DWORD first = std::min(bytes, m_bytes - offset);
    const DWORD second = bytes - first;
    if (second != 0 && (part2 == nullptr || bytes2 == nullptr)) return DSERR_INVALIDPARAM;
    std::lock_guard lock(m_mixer->Mutex());
    if (m_locked) return DSERR_INVALIDCALL;
    // The locked bytes start out as what the buffer holds.
    const auto* live = reinterpret_cast<const std::uint8_t*>(m_voice.samples.data());
    std::memcpy(m_staging.data() + offset, live + offset, first);
    std::memcpy(m_staging.data(), live, second);
    m_locked = true;
    m_lockOffset = offset;
    m_lockBytes1 = first;
    m_lockBytes2 = second;
    *part1 = m_staging.data() + offset;
    *bytes1 = first;
    if (part2 != nullptr) *part2 = second != 0 ? m_staging.data() : nullptr;
    if (bytes2 != nullptr) *bytes2 = second;
    return DS_OK;
}

HRESULT SecondaryBuffer::Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2)
{
    std::lock_guard lock(m_mixer->Mutex());
    if (!m_locked) return DSERR_INVALIDCALL;
    if (part1 != m_staging.data() + m_lockOffset || bytes1 > m_lockBytes1 || bytes2 > m_lockBytes2 ||
        (bytes2 != 0 && part2 != m_staging.data())) {
        return DSERR_INVALIDPARAM;
    }
    m_mixer->CatchUpLocked();
    auto* live = reinterpret_cast<std::uint8_t*>(m_voice.samples.data());
    std::memcpy(live + m_lockOffset, m_staging.data() + m_lockOffset, bytes1);
    std::memcpy(live, m_staging.data(), bytes2);
    m_locked = false;
    return DS_OK;
}

HRESULT SecondaryBuffer::Play(DWORD, DWORD, DWORD flags)
{
    std::lock_guard lock(m_mixer->Mutex());
    m_mixer->CatchUpLocked();
    m_voice.playing = true;
    m_voice.looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

HRESULT SecondaryBuffer::Stop()
{
    std::lock_guard lock(m_mixer->Mutex());
    m_mixer->CatchUpLocked();
    m_voice.playing = false;
    return DS_OK;
}

}  // namespace platform::dsound
