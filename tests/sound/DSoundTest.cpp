// The DirectSound-like layer on the virtual device: play cursors at each buffer's own rate, locking, formats.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/dsound/DSound.h"
#include "platform/dsound/VirtualDevice.h"
#include "support/RecordingWindow.h"

namespace {

IDirectSoundBuffer8* MakeBuffer(IDirectSound8* ds, WORD channels, DWORD rate, DWORD bytes)
{
    WAVEFORMATEX format{WAVE_FORMAT_PCM, channels, rate, 2u * channels * rate, static_cast<WORD>(2 * channels), 16, 0};
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLPAN, bytes, 0, &format, {}};
    IDirectSoundBuffer* first = nullptr;
    if (FAILED(ds->CreateSoundBuffer(&desc, &first, nullptr))) return nullptr;
    void* second = nullptr;
    first->QueryInterface(IID_IDirectSoundBuffer8, &second);
    first->Release();
    return static_cast<IDirectSoundBuffer8*>(second);
}

}  // namespace

TEST(DSound, PlayCursorsFollowTheManualClockAtEachBuffersRate)
{
    auto& backend = platform::UseHeadless();
    HWND hwnd = testing_support::MakeWindow();
    IDirectSound8* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate8(&DSDEVID_DefaultPlayback, &ds, nullptr), DS_OK);
    ASSERT_EQ(ds->SetCooperativeLevel(hwnd, DSSCL_NORMAL), DS_OK);

    struct Case {
        WORD channels;
        DWORD rate;
        IDirectSoundBuffer8* buffer;
    } cases[] = {{2, 44000, nullptr}, {2, 44100, nullptr}, {1, 22050, nullptr}, {2, 11025, nullptr}};
    for (auto& c : cases) {
        c.buffer = MakeBuffer(ds, c.channels, c.rate, 2u * c.channels * c.rate);
        ASSERT_NE(c.buffer, nullptr);
        ASSERT_EQ(c.buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    }
    EXPECT_EQ(platform::dsound::VirtualPlayingBuffers(), 4);

    backend.AdvanceMillis(1250);  // once round the buffer and a quarter more
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        DWORD play = 0;
        ASSERT_EQ(c.buffer->GetCurrentPosition(&play, nullptr), DS_OK);
        const long expectedFrames = static_cast<long>(c.rate) / 4;
        EXPECT_NEAR(static_cast<long>(play / (2u * c.channels)), expectedFrames, 1);
    }

    // A stopped buffer keeps its cursor while the clock runs on.
    DWORD before = 0, after = 0;
    cases[0].buffer->Stop();
    cases[0].buffer->GetCurrentPosition(&before, nullptr);
    backend.AdvanceMillis(100);
    cases[0].buffer->GetCurrentPosition(&after, nullptr);
    EXPECT_EQ(before, after);
    EXPECT_EQ(platform::dsound::VirtualPlayingBuffers(), 3);

    for (auto& c : cases) c.buffer->Release();
    ds->Release();
}

TEST(DSound, LockWrapsAndRefusesWhatTheBufferCannotTake)
{
    platform::UseHeadless();
    HWND hwnd = testing_support::MakeWindow();
    IDirectSound8* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE), DSERR_INVALIDPARAM);
    ASSERT_EQ(ds->SetCooperativeLevel(hwnd, DSSCL_EXCLUSIVE), DS_OK);

    IDirectSoundBuffer8* buffer = MakeBuffer(ds, 2, 22050, 88200);
    ASSERT_NE(buffer, nullptr);
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    ASSERT_EQ(buffer->Lock(88000, 400, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 200u);
    EXPECT_EQ(n2, 200u);
    EXPECT_EQ(buffer->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDCALL) << "one lock at a time";
    std::memset(p1, 0x11, n1);
    std::memset(p2, 0x22, n2);
    EXPECT_EQ(buffer->Unlock(p2, n2, nullptr, 0), DSERR_INVALIDPARAM) << "not the locked region";
    ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
    EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), DSERR_INVALIDCALL);
    // The unlocked bytes are what a new lock starts from.
    ASSERT_EQ(buffer->Lock(0, 88200, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(static_cast<unsigned char*>(p1)[0], 0x22);
    EXPECT_EQ(static_cast<unsigned char*>(p1)[88199], 0x11);
    EXPECT_EQ(static_cast<unsigned char*>(p1)[1000], 0);
    buffer->Unlock(p1, n1, p2, n2);
    EXPECT_EQ(buffer->Lock(0, 400, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    buffer->Unlock(p1, n1, nullptr, 0);
    EXPECT_EQ(buffer->Lock(88000, 400, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM) << "wraps without part 2";
    buffer->Release();

    struct Bad {
        const char* name;
        WORD channels;
        DWORD rate;
        WORD bits;
        DWORD bytes;
        HRESULT result;
    } bad[] = {{"six channels", 6, 44100, 16, 12 * 44100, DSERR_INVALIDPARAM},
               {"eight bits", 1, 22050, 8, 22050, DSERR_BADFORMAT},
               {"rate below the range", 1, 50, 16, 100, DSERR_INVALIDPARAM},
               {"size not whole frames", 2, 22050, 16, 88202, DSERR_INVALIDPARAM},
               {"empty", 2, 22050, 16, 0, DSERR_INVALIDPARAM}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        const WORD align = static_cast<WORD>(b.channels * b.bits / 8);
        WAVEFORMATEX format{WAVE_FORMAT_PCM, b.channels, b.rate, align * b.rate, align, b.bits, 0};
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLPAN, b.bytes, 0, &format, {}};
        IDirectSoundBuffer* out = reinterpret_cast<IDirectSoundBuffer*>(&desc);
        EXPECT_EQ(ds->CreateSoundBuffer(&desc, &out, nullptr), b.result);
        EXPECT_EQ(out, nullptr);
    }
    ds->Release();
}
