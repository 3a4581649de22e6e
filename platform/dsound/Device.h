// The sound device: the SDL2 audio output (or the virtual one) with the mixer its buffers play into.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/dsound/DSound.h"
#include "platform/dsound/Mixer.h"

namespace platform::dsound {

class Device final : public IDirectSound8 {
public:
    // sdlDevice is 0 for the virtual device.
    Device(std::shared_ptr<Mixer> mixer, std::uint32_t sdlDevice) : m_mixer(std::move(mixer)), m_sdlDevice(sdlDevice) {}

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT SetCooperativeLevel(HWND hwnd, DWORD level) override;
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, IUnknown* outer) override;

private:
    ~Device();

    std::shared_ptr<Mixer> m_mixer;
    std::uint32_t m_sdlDevice;
    std::atomic<ULONG> m_refs{1};
};

}  // namespace platform::dsound
