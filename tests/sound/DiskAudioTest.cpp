// The real output path: SDL's disk audio driver records what the mixer sends to the device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "framework/sound/CSoundSystem.h"
#include "platform/dsound/DSound.h"
#include "platform/sdl2/Sdl2Backend.h"
#include "platform/win/Windows.h"
#include "support/VorbisEncoder.h"

TEST(DiskAudio, ATone22050HzComesOutAt440HzAndItsLength)
{
    const auto file = std::filesystem::temp_directory_path() / ("im_disk_audio_" + std::to_string(::getpid()) + ".raw");
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const std::string driverBefore = driver != nullptr ? driver : "";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    // The real backend, even after tests that chose the headless one.
    platform::SetBackend(std::make_unique<platform::Sdl2Backend>());
    struct Restore {
        std::string driver;
        ~Restore()
        {
            if (driver.empty()) ::unsetenv("SDL_AUDIODRIVER");
            else ::setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
            ::unsetenv("SDL_DISKAUDIOFILE");
        }
    } restore{driverBefore};

    const double seconds = 0.8;
    const auto tone = testing_support::EncodeTone(440, seconds, 22050, 1);
    {
        CSoundSystem system;
        // No window: the notices only need a handle to be addressed to.
        int target = 0;
        HWND hwnd = reinterpret_cast<HWND>(&target);
        ASSERT_EQ(system.Init(hwnd), DS_OK);
        const unsigned long id = system.LoadSound(L"tone", tone.data(), static_cast<unsigned long>(tone.size()));
        ASSERT_TRUE(system.Play(id));
        bool ended = false;
        MSG msg{};
        for (int i = 0; i < 500 && !ended; ++i) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ended |= msg.message == system.MsgOnSoundPouse();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(ended);
    }

    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> samples(std::filesystem::file_size(file) / 2);
    in.clear();
    in.seekg(0);
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    std::filesystem::remove(file);
    const std::size_t frames = samples.size() / 2;
    ASSERT_GT(frames, 44100u);

    std::size_t first = frames, last = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        if (std::abs(samples[2 * i]) > 3000) {
            first = std::min(first, i);
            last = i;
        }
        ASSERT_EQ(samples[2 * i], samples[2 * i + 1]) << "one channel goes to both sides";
    }
    ASSERT_LT(first, last);
    const double heard = static_cast<double>(last - first + 1) / 44100.0;
    EXPECT_NEAR(heard, seconds, 0.01);

    // Rising zero crossings over the steady middle of the tone give its frequency.
    const std::size_t from = first + 4410, to = last - 4410;
    int crossings = 0;
    std::size_t firstCrossing = 0, lastCrossing = 0;
    for (std::size_t i = from; i < to; ++i) {
        if (samples[2 * i] < 0 && samples[2 * i + 2] >= 0) {
            if (crossings == 0) firstCrossing = i;
            lastCrossing = i;
            ++crossings;
        }
    }
    ASSERT_GT(crossings, 100);
    const double hz = 44100.0 * (crossings - 1) / static_cast<double>(lastCrossing - firstCrossing);
    EXPECT_NEAR(hz, 440.0, 1.0);
}
