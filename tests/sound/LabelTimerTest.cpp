// Label times of a stream: window timers armed as it starts, announced once each on the UI thread while it plays,
// gone when it stops.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "framework/render/IMResourceManager.h"
#include "platform/dsound/VirtualDevice.h"
#include "support/VorbisEncoder.h"
#include "support/WindowFixture.h"
#include "support/Waiting.h"

namespace {

using namespace testing_support;

class LabelTimerTest : public WindowFixture {
protected:
    void SetUp() override
    {
        platform::dsound::SetVirtualDeviceMissing(false);
        WindowFixture::SetUp();
    }

    // A stream of the program's sound system with these label times; the labels it announces land in `heard`.
    CSoundStream* Load(const std::vector<unsigned char>& ogg, std::vector<unsigned long> times,
                       std::vector<unsigned long> withSlots)
    {
        IMResourceManager* rm = IMResourceManager::s_instance;
        id = rm->LoadSound(L"labelled", ogg.data(), static_cast<unsigned long>(ogg.size()));
        CSoundStream* stream = rm->FindStream(id);
        if (stream == nullptr) return nullptr;
        stream->m_labelTimes = std::move(times);
        for (const unsigned long label : withSlots) {
            stream->m_labelSignals[label] = std::make_unique<CSoundStream::LabelSignal>();
            stream->m_labelSignals[label]->connect([this](unsigned long sid, unsigned long l) {
                heard.emplace_back(sid, l);
                return 0L;
            });
        }
        return stream;
    }

    // The timers fire at the end of a pass; the notice they post is taken in the next one.
    void Elapse(int millis)
    {
        Advance(millis);
        Settle();
        Settle();
    }

    unsigned long id = 0;
    std::vector<std::pair<unsigned long, unsigned long>> heard;
};

TEST_F(LabelTimerTest, LabelsAreAnnouncedOncePerPlaybackWhileTheStreamPlays)
{
    const auto tone = EncodeTone(440, 3.0, 22050, 1);
    // 500 has no slot: its notice comes and goes unheard.
    CSoundStream* stream = Load(tone, {300, 500, 700}, {300, 700});
    ASSERT_NE(stream, nullptr);
    const std::size_t idle = window->TimerCount();

    ASSERT_TRUE(stream->Play());
    EXPECT_EQ(window->TimerCount(), idle + 3);
    Elapse(299);
    EXPECT_TRUE(heard.empty());
    Elapse(1);
    EXPECT_EQ(heard, (std::vector<std::pair<unsigned long, unsigned long>>{{id, 300}}));
    EXPECT_EQ(window->TimerCount(), idle + 2) << "an announced label's timer is gone";
    Elapse(600);
    Elapse(600);
    EXPECT_EQ(heard, (std::vector<std::pair<unsigned long, unsigned long>>{{id, 300}, {id, 700}}));
    EXPECT_EQ(window->TimerCount(), idle);

    // Stopping removes the timers of labels not yet reached.
    ASSERT_TRUE(stream->Stop());
    heard.clear();
    ASSERT_TRUE(stream->Play());
    Elapse(400);
    ASSERT_TRUE(stream->Stop());
    EXPECT_EQ(window->TimerCount(), idle);
    Elapse(1000);
    EXPECT_EQ(heard, (std::vector<std::pair<unsigned long, unsigned long>>{{id, 300}}));
}

TEST_F(LabelTimerTest, ARestartArmsTheLabelsAnewAndAnEndedSoundAnnouncesNoMore)
{
    // Data end inside the first half: the buffer stops one second after the start.
    const auto tone = EncodeTone(440, 0.2, 22050, 1);
    CSoundStream* stream = Load(tone, {1500, 2600}, {1500, 2600});
    ASSERT_NE(stream, nullptr);
    const std::size_t idle = window->TimerCount();

    ASSERT_TRUE(stream->Play());
    testing_support::WaitUntil([] { return platform::dsound::VirtualPlayingBuffers() != 0; });
    for (int step = 0; step < 60 && platform::dsound::VirtualPlayingBuffers() > 0; ++step) {
        ASSERT_TRUE(platform::dsound::StepVirtualClock(*backend, 25'000));
    }
    ASSERT_EQ(platform::dsound::VirtualPlayingBuffers(), 0);
    testing_support::WaitUntil([&] { return stream->GetState() == CSoundStream::kStopped; });
    Elapse(600);
    EXPECT_TRUE(heard.empty()) << "a label after the end of the data is not announced";

    // The timers left by the ended playback go; the new playback's labels count from its own start.
    ASSERT_TRUE(stream->Play());
    EXPECT_EQ(window->TimerCount(), idle + 2);
    Elapse(1499);
    EXPECT_TRUE(heard.empty());
    Elapse(1);
    EXPECT_EQ(heard, (std::vector<std::pair<unsigned long, unsigned long>>{{id, 1500}}));
    ASSERT_TRUE(stream->Stop());
}

}  // namespace
