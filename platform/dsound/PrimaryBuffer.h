// The primary buffer: it only accepts the output format and lets the output run; nothing can be locked in it.
#pragma once

#include <atomic>
#include <memory>

#include "platform/dsound/DSound.h"
#include "platform/dsound/Mixer.h"

namespace platform::dsound {

class PrimaryBuffer final : public IDirectSoundBuffer {
public:
    explicit PrimaryBuffer(std::shared_ptr<Mixer> mixer) : m_mixer(std::move(mixer)) {}

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;

    HRESULT SetFormat(LPCWAVEFORMATEX format) override;
    HRESULT GetCurrentPosition(DWORD*, DWORD*) override { return DSERR_INVALIDCALL; }
    HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Lock(DWORD, DWORD, LPVOID*, DWORD*, LPVOID*, DWORD*, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Play(DWORD, DWORD, DWORD) override { return DS_OK; }
    HRESULT Stop() override { return DS_OK; }
    HRESULT Restore() override { return DS_OK; }

private:
    ~PrimaryBuffer() = default;

    std::shared_ptr<Mixer> m_mixer;
    std::atomic<ULONG> m_refs{1};
};

}  // namespace platform::dsound
