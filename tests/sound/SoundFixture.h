// A headless sound system on a recording window, and helpers that drive the virtual device's clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "framework/sound/CSoundSystem.h"
#include "platform/dsound/DSound.h"
#include "platform/core/DebugLog.h"
#include "platform/dsound/VirtualDevice.h"
#include "support/RecordingWindow.h"
#include "support/VorbisEncoder.h"
#include "support/Waiting.h"

namespace sound_testing {

using namespace testing_support;

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend = &platform::UseHeadless();
        platform::dsound::SetVirtualDeviceMissing(false);
        platform::DebugLog::Instance().Clear();
        hwnd = MakeWindow();
    }

    // How many of the received messages are this one for this stream.
    static int Count(const std::vector<Received>& received, UINT message, unsigned long id)
    {
        int n = 0;
        for (const auto& r : received) n += (r.message == message && r.wParam == id) ? 1 : 0;
        return n;
    }

    // Waits (real time) until the refill thread has started the buffer.
    static bool WaitUntilPlaying()
    {
        return testing_support::WaitUntil([] { return platform::dsound::VirtualPlayingBuffers() > 0; });
    }

    // Steps the clock until the stream's buffer stops and returns the virtual milliseconds since the start, or -1.
    // Each half second is visited 20 ms and 250 ms in, so every crossing of a half is seen 20 ms after it happens.
    long long MillisUntilBufferStops(long long limitMillis = 5000)
    {
        if (!WaitUntilPlaying()) return -1;
        long long now = 0;
        for (long long half = 0; half < limitMillis; half += 500) {
            for (const long long t : {half + 20, half + 250}) {
                EXPECT_TRUE(platform::dsound::StepVirtualClock(*backend, (t - now) * 1000)) << "no refill pass at " << t;
                now = t;
                if (platform::dsound::VirtualPlayingBuffers() == 0) return now;
            }
        }
        return -1;
    }

    // Collects messages (real time) until this one has arrived for the stream.
    std::vector<Received> DrainUntil(UINT message, unsigned long id)
    {
        std::vector<Received> all;
        testing_support::WaitUntil([&] {
            const auto got = Drain();
            all.insert(all.end(), got.begin(), got.end());
            return Count(all, message, id) > 0;
        });
        return all;
    }

    platform::HeadlessBackend* backend = nullptr;
    HWND hwnd = nullptr;
    CSoundSystem system;
};

}  // namespace sound_testing
