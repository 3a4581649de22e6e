// The sound device: the SDL2 audio output (or the virtual one) with the mixer its buffers play into.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/dsound/DSound.h"
#include "platform/dsound/Mixer.h"
#include "platform/dsound/SdlOutput.h"

namespace platform::dsound {

class Device final : public IDirectSound8 {
public:
    // output is null for the virtual device.
    Device(std::shared_ptr<Mixer> mixer, std::unique_ptr<SdlOutput> output)
        : m_mixer(std::move(mixer)), m_output(std::move(output))
    {
    }

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT SetCooperativeLevel(HWND hwnd, DWORD level) override;
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, IUnknown* outer) override;

private:
    ~Device() = default;

    std::shared_ptr<Mixer> m_mixer;
    std::unique_ptr<SdlOutput> m_output;
    std::atomic<ULONG> m_refs{1};
};

}  // namespace platform::dsound
