// The real output path: SDL's disk audio driver records what the mixer sends to the device, whether the device
// opened before the sound started or only while it waited; without a device, sounds end in silence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "framework/sound/CSoundSystem.h"
#include "platform/core/Backend.h"
#include "platform/core/DebugLog.h"
#include "platform/dsound/DSound.h"
#include "platform/dsound/SdlOutput.h"
#include "platform/sdl2/Sdl2Backend.h"
#include "platform/win/Windows.h"
#include "support/ScopedState.h"
#include "support/VorbisEncoder.h"
#include "support/Waiting.h"

namespace {

using testing_support::ScopedEnv;

class SdlAudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetBackend(std::make_unique<platform::Sdl2Backend>());
        platform::DebugLog::Instance().Clear();
    }
    void TearDown() override { platform::dsound::HoldOutputOpening(false); }

    // Collects messages for a while (real time); true when the stream's end came.
    bool Ended(std::chrono::milliseconds limit = testing_support::kPatience)
    {
        return testing_support::WaitUntil(
            [&] {
                MSG msg{};
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    if (msg.message == system->MsgOnSoundPouse()) return true;
                }
                return false;
            },
            limit, std::chrono::milliseconds(10));
    }

    int target = 0;
    // No window: the notices only need a handle to be addressed to.
    HWND hwnd = reinterpret_cast<HWND>(&target);
    std::unique_ptr<CSoundSystem> system = std::make_unique<CSoundSystem>();
};

struct Opening {
    const char* name;
    bool afterTheStart;
};

void PrintTo(const Opening& p, std::ostream* out) { *out << p.name; }

class DiskAudio : public SdlAudio, public ::testing::WithParamInterface<Opening> {};

INSTANTIATE_TEST_SUITE_P(Openings, DiskAudio,
                         ::testing::Values(Opening{"OpenBeforeTheStart", false}, Opening{"OpenAfterTheStart", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST_P(DiskAudio, ATone22050HzComesOutAt440HzAndItsLength)
{
    const auto file = std::filesystem::temp_directory_path() / ("im_disk_audio_" + std::to_string(::getpid()) + ".raw");
    const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    const ScopedEnv output("SDL_DISKAUDIOFILE", file.string());

    const double seconds = 0.8;
    const auto tone = testing_support::EncodeTone(440, seconds, 22050, 1);
    platform::dsound::HoldOutputOpening(GetParam().afterTheStart);
    ASSERT_EQ(system->Init(hwnd), DS_OK);
    const unsigned long id = system->LoadSound(L"tone", tone.data(), static_cast<unsigned long>(tone.size()));
    ASSERT_TRUE(system->Play(id));
    if (GetParam().afterTheStart) {
        // The stream waits at its start while the device is not open yet.
        EXPECT_FALSE(Ended(std::chrono::milliseconds(300)));
        platform::dsound::HoldOutputOpening(false);
    }
    ASSERT_TRUE(Ended());
    system.reset();  // closes the file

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

TEST_F(SdlAudio, WithoutADeviceSoundsStillEndAndTheProgramSaysSoOnce)
{
    const ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    const auto tone = testing_support::EncodeTone(440, 0.3, 22050, 1);
    ASSERT_EQ(system->Init(hwnd), DS_OK);
    const unsigned long id = system->LoadSound(L"tone", tone.data(), static_cast<unsigned long>(tone.size()));
    ASSERT_TRUE(system->Play(id));
    EXPECT_TRUE(Ended()) << "a sound on a missing device ends as it would have";
    int said = 0;
    for (const auto& line : platform::DebugLog::Instance().Lines()) said += line.find(L"No sound device") == 0 ? 1 : 0;
    EXPECT_EQ(said, 1);
}
