// A secondary buffer: 16-bit PCM at its own rate, played by the mixer from a play cursor in bytes. Lock hands out a
// staging copy, so a decoder writes without holding the mixer; Unlock moves the bytes in under its short lock.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/dsound/DSound.h"
#include "platform/dsound/Mixer.h"

namespace platform::dsound {

class SecondaryBuffer final : public IDirectSoundBuffer8 {
public:
    // The format and size must have passed IsValid.
    SecondaryBuffer(std::shared_ptr<Mixer> mixer, const WAVEFORMATEX& format, DWORD bytes);
    static bool IsValid(const WAVEFORMATEX& format, DWORD bytes);

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;

    HRESULT SetFormat(LPCWAVEFORMATEX) override { return DSERR_INVALIDCALL; }
    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2, DWORD* bytes2,
                 DWORD flags) override;
    HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT Stop() override;
    // Nothing here loses its memory.
    HRESULT Restore() override { return DS_OK; }

private:
    ~SecondaryBuffer();

    std::shared_ptr<Mixer> m_mixer;
    std::atomic<ULONG> m_refs{1};
    const DWORD m_bytes;
    const DWORD m_blockAlign;
    Voice m_voice;
    // Written by the one thread that holds the lock; the locked region is guarded by the mixer's mutex.
    std::vector<std::uint8_t> m_staging;
    bool m_locked = false;
    DWORD m_lockOffset = 0;
    DWORD m_lockBytes1 = 0;
    DWORD m_lockBytes2 = 0;
};

}  // namespace platform::dsound
