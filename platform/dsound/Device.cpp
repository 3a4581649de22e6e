#include "platform/dsound/Device.h"

#include "platform/core/Backend.h"
#include "platform/dsound/PrimaryBuffer.h"
#include "platform/dsound/SecondaryBuffer.h"
#include "platform/dsound/VirtualDevice.h"

const GUID DSDEVID_DefaultPlayback = {0xDEF00000, 0x9C6D, 0x47ED, {0xAA, 0xF1, 0x4D, 0xDA, 0x8F, 0x2B, 0x5C, 0x03}};
const IID IID_IDirectSoundBuffer = {0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectSoundBuffer8 = {0x6825A449, 0x7524, 0x4D82, {0x92, 0x0F, 0x50, 0xE3, 0x6A, 0xB3, 0xAB, 0x1E}};

namespace platform::dsound {

ULONG Device::Release()
{
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

HRESULT Device::SetCooperativeLevel(HWND hwnd, DWORD level)
{
    if (hwnd == nullptr || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    m_mixer->SetCooperativeLevel(level);
    return DS_OK;
}

HRESULT Device::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, IUnknown* outer)
{
    if (out == nullptr) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (desc == nullptr || desc->dwSize != sizeof(DSBUFFERDESC) || outer != nullptr) return DSERR_INVALIDPARAM;
    if ((desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) {
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr) return DSERR_INVALIDPARAM;
        *out = new PrimaryBuffer(m_mixer);
        return DS_OK;
    }
    if (desc->lpwfxFormat == nullptr) return DSERR_INVALIDPARAM;
    if (desc->lpwfxFormat->wFormatTag != WAVE_FORMAT_PCM || desc->lpwfxFormat->wBitsPerSample != 16) {
        return DSERR_BADFORMAT;
    }
    if (!SecondaryBuffer::IsValid(*desc->lpwfxFormat, desc->dwBufferBytes)) return DSERR_INVALIDPARAM;
    *out = new SecondaryBuffer(m_mixer, *desc->lpwfxFormat, desc->dwBufferBytes);
    return DS_OK;
}

}  // namespace platform::dsound

HRESULT DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* out, IUnknown* outer)
{
    using namespace platform::dsound;
    if (out == nullptr || outer != nullptr) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (device != nullptr && !IsEqualGUID(*device, DSDEVID_DefaultPlayback)) return DSERR_NODRIVER;

    if (platform::CurrentBackend().IsHeadless()) {
        if (VirtualDeviceMissing()) return DSERR_NODRIVER;
        auto mixer = std::make_shared<Mixer>(true);
        RegisterVirtualMixer(mixer);
        *out = new Device(mixer, nullptr);
        return DS_OK;
    }

    // The device exists at once; its output opens meanwhile, or turns out missing, without holding up the window.
    auto mixer = std::make_shared<Mixer>(false);
    *out = new Device(mixer, std::make_unique<SdlOutput>(mixer));
    return DS_OK;
}
