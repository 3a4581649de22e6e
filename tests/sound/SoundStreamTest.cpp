// Playing streams on the virtual device: when they end, the stop handshake, the signals on the UI thread, and a
// thousand starts and stops.
#include <thread>

#include "SoundFixture.h"
#include "platform/core/Thread.h"
#include "platform/text/Utf8.h"
#include "support/Waiting.h"

using namespace sound_testing;

namespace {

struct EndCase {
    const char* name;
    long rate;
    int channels;
    double seconds;
    double damageAt;  // seconds into the sound, or < 0 for none
    long long stopMillis;
};

}  // namespace

// The buffer stops once the play cursor has left the half that holds the end of the data (a short first half does
// not count), and each decoder error counts as such an end.
TEST_F(SoundTest, StreamsEndWhenTheCursorLeavesTheHalfWithTheEndOfTheData)
{
    const EndCase cases[] = {
        {"ends inside the first half", 22050, 1, 0.3, -1, 1000},
        {"ends inside the first half at 44000 Hz", 44000, 2, 0.3, -1, 1000},
        {"exactly one second", 22050, 1, 1.0, -1, 1500},
        {"a little over two seconds", 22050, 1, 2.2, -1, 2500},
        {"a decoder error in the second half", 22050, 1, 2.2, 0.75, 2000},
        {"two seconds at an odd rate", 11025, 2, 2.0, -1, 2500},
    };
    ASSERT_EQ(system.Init(hwnd), DS_OK);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ogg = EncodeTone(440, c.seconds, c.rate, c.channels);
        if (c.damageAt >= 0) {
            ASSERT_TRUE(DamagePageAt(ogg, static_cast<std::int64_t>(c.damageAt * c.rate)));
        }
        // Kept alive with the system: streams read their arrays until it goes.
        static std::vector<std::vector<unsigned char>> arrays;
        arrays.push_back(std::move(ogg));
        const auto& data = arrays.back();
        const unsigned long id =
            system.LoadSound(platform::FromUtf8(c.name), data.data(), static_cast<unsigned long>(data.size()));
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(system.FindStream(id)->Play());

        EXPECT_EQ(MillisUntilBufferStops(), c.stopMillis + 20);
        const auto received = DrainUntil(system.MsgOnSoundPouse(), id);
        EXPECT_EQ(Count(received, system.MsgOnSoundPlay(), id), 1);
        EXPECT_EQ(Count(received, system.MsgOnSoundPouse(), id), 1);
        EXPECT_EQ(system.FindStream(id)->GetState(), CSoundStream::kStopped);
    }
}

TEST_F(SoundTest, StopReturnsAfterTheThreadEndedAndItsEndIsPostedOnce)
{
    ASSERT_EQ(system.Init(hwnd), DS_OK);
    const auto tone = EncodeTone(440, 3.0, 22050, 2);
    const unsigned long id = system.LoadSound(L"tone", tone.data(), static_cast<unsigned long>(tone.size()));
    ASSERT_TRUE(system.Play(id));
    ASSERT_TRUE(WaitUntilPlaying());
    EXPECT_TRUE(platform::dsound::StepVirtualClock(*backend, 600'000));
    EXPECT_FALSE(system.FindStream(id)->Play()) << "already playing";

    platform::DebugLog::Instance().Clear();
    ASSERT_TRUE(system.Stop(id));
    EXPECT_EQ(system.FindStream(id)->GetState(), CSoundStream::kStopped);
    EXPECT_EQ(platform::dsound::VirtualPlayingBuffers(), 0);
    // Nothing more is waited for: the end is already queued.
    auto received = Drain();
    EXPECT_EQ(Count(received, system.MsgOnSoundPlay(), id), 1);
    EXPECT_EQ(Count(received, system.MsgOnSoundPouse(), id), 1);
    EXPECT_EQ(platform::DebugLog::Instance().Lines(),
              (std::vector<std::wstring>{L" звук стой\n", L" звук остановился\n"}));

    EXPECT_FALSE(system.FindStream(id)->Stop());
    EXPECT_TRUE(system.Stop(id)) << "the system says whether the id names a stream";
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(Drain().empty());
}

TEST_F(SoundTest, AStreamThatCouldNotStartItsThreadStaysStopped)
{
    ASSERT_EQ(system.Init(hwnd), DS_OK);
    const auto tone = EncodeTone(440, 1.0, 22050, 1);
    const unsigned long id = system.LoadSound(L"tone", tone.data(), static_cast<unsigned long>(tone.size()));
    CSoundStream* stream = system.FindStream(id);
    platform::FailNextThreadStarts(1);
    EXPECT_FALSE(stream->Play());
    EXPECT_EQ(stream->GetState(), CSoundStream::kStopped);
    EXPECT_FALSE(stream->Stop()) << "returns at once instead of waiting for a thread that never ran";
    EXPECT_TRUE(Drain().empty());

    EXPECT_TRUE(stream->Play());
    EXPECT_TRUE(stream->Stop());
}

namespace {

CSoundSystem* g_routed = nullptr;

LRESULT RoutingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_routed != nullptr) g_routed->RouteMessage(message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

TEST_F(SoundTest, TheWindowProcedureFiresTheStreamSignalsOnItsOwnThread)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = RoutingProc;
    wc.lpszClassName = L"SoundRouting";
    RegisterClassW(&wc);
    HWND routed = CreateWindowExW(0, L"SoundRouting", L"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(system.Init(routed), DS_OK);
    g_routed = &system;

    const auto tone = EncodeTone(440, 0.2, 22050, 1);
    const unsigned long id = system.LoadSound(L"tone", tone.data(), static_cast<unsigned long>(tone.size()));
    const auto ui = std::this_thread::get_id();
    std::vector<std::string> fired;
    CSoundStream* stream = system.FindStream(id);
    stream->m_onPlay.connect([&](unsigned long sid) {
        fired.push_back("play " + std::to_string(sid) + (std::this_thread::get_id() == ui ? " ui" : " other"));
        return 0L;
    });
    system.ConnectFinished(id, [&](unsigned long sid) {
        fired.push_back("finished " + std::to_string(sid) + (std::this_thread::get_id() == ui ? " ui" : " other"));
        return 0L;
    });

    ASSERT_TRUE(system.Play(id));
    EXPECT_GT(MillisUntilBufferStops(), 0);
    testing_support::WaitUntil([&] {
        Drain();
        return fired.size() >= 2;
    });
    EXPECT_EQ(fired, (std::vector<std::string>{"play 1 ui", "finished 1 ui"}));

    // Ids that name no stream are ignored and add nothing; other messages are not the system's.
    PostMessageW(routed, system.MsgOnSoundPouse(), 42, 0);
    PostMessageW(routed, system.MsgOnLabel(), 42, 7);
    PostMessageW(routed, system.MsgOnSoundStop(), id, 0);
    Drain();
    EXPECT_EQ(system.FindStream(42), nullptr);
    EXPECT_FALSE(system.RouteMessage(WM_USER, id, 0));
    EXPECT_FALSE(system.RouteMessage(0, id, 0));

    // A finished notice that arrives after a reload finds the slots gone.
    fired.clear();
    ASSERT_TRUE(system.Play(id));
    ASSERT_TRUE(system.Stop(id));
    EXPECT_EQ(system.LoadSound(L"tone", tone.data(), static_cast<unsigned long>(tone.size())), id);
    Drain();
    EXPECT_EQ(fired, (std::vector<std::string>{"play 1 ui"}));
    g_routed = nullptr;
}

TEST_F(SoundTest, SoundStressPlayStopPlayAThousandTimes)
{
    ASSERT_EQ(system.Init(hwnd), DS_OK);
    const auto tone = EncodeTone(440, 0.05, 22050, 1);
    const unsigned long id = system.LoadSound(L"tone", tone.data(), static_cast<unsigned long>(tone.size()));
    int plays = 0;
    int ends = 0;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(system.FindStream(id)->Play()) << i;
        if (i % 7 == 0) backend->AdvanceMillis(300);  // let some passes find a half to refill
        ASSERT_TRUE(system.FindStream(id)->Stop()) << i;
        // Most stops come before the new thread has run at all: it must not start the buffer after them.
        ASSERT_EQ(platform::dsound::VirtualPlayingBuffers(), 0) << i;
        if (i % 100 == 99) {
            const auto received = Drain();
            plays += Count(received, system.MsgOnSoundPlay(), id);
            ends += Count(received, system.MsgOnSoundPouse(), id);
            platform::DebugLog::Instance().Clear();
        }
    }
    EXPECT_EQ(plays, 1000);
    EXPECT_EQ(ends, 1000);
}
