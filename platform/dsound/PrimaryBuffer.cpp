#include "platform/dsound/PrimaryBuffer.h"

namespace platform::dsound {

HRESULT PrimaryBuffer::QueryInterface(REFIID iid, void** out)
{
    if (out == nullptr) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (!IsEqualGUID(iid, IID_IDirectSoundBuffer)) return DSERR_NOINTERFACE;
    AddRef();
    *out = static_cast<IDirectSoundBuffer*>(this);
    return DS_OK;
}

ULONG PrimaryBuffer::Release()
{
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

HRESULT PrimaryBuffer::SetFormat(LPCWAVEFORMATEX f)
{
    if (f == nullptr) return DSERR_INVALIDPARAM;
    if (m_mixer->CooperativeLevel() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    // The output runs in one format only.
    const bool output = f->wFormatTag == WAVE_FORMAT_PCM && f->nChannels == 2 &&
                        f->nSamplesPerSec == static_cast<DWORD>(kOutputRate) && f->wBitsPerSample == 16 &&
                        f->nBlockAlign == 4 && f->nAvgBytesPerSec == 4u * kOutputRate;
    return output ? DS_OK : DSERR_BADFORMAT;
}

}  // namespace platform::dsound
