// The instruction before the first picture, headless: the video with its voice, Esc, the keyboard hint with its
// blinking space bar, Space, and the F1 replay over a picture; nothing may keep playing or ticking after a close.
#include <gtest/gtest.h>

#include <chrono>

#include "ProgramFixture.h"
#include "framework/text/IMTextView.h"
#include "platform/d3d9/SoftwareDeviceControl.h"
#include "platform/dsound/VirtualDevice.h"
#include "support/Waiting.h"

namespace {

class InstructionTest : public exercise_testing::ProgramTest {
protected:
    bool SkipsInstruction() const override { return false; }

    // The instruction panels on the window: panels that hold a video (no praise runs in these tests).
    std::vector<IMDialogBase<IMEmptyView>*> InstructionPanels() const { return PraisePanels(); }
    IMAnimationBase<IMTheoraView>* Video(IMDialogBase<IMEmptyView>* panel) const
    {
        const auto found = Find<IMAnimationBase<IMTheoraView>>(panel);
        return found.size() == 1 ? found[0] : nullptr;
    }
    IMStaticPictureBase<IMTextureView>* HintPicture(IMDialogBase<IMEmptyView>* panel, const wchar_t* name) const
    {
        const int texture = IMResourceManager::s_instance->FindTexture(name);
        for (auto* picture : Find<IMStaticPictureBase<IMTextureView>>(panel, 1000)) {
            if (picture->GetTextureIndex() == texture) return picture;
        }
        return nullptr;
    }
    // Steps the clock until the panel shows the keyboard hint; the virtual time it took, or -1.
    int PlayToHint(IMDialogBase<IMEmptyView>* panel)
    {
        for (int t = 100; t <= 30000; t += 100) {
            backend->AdvanceMillis(100);
            Settle();
            if (HintPicture(panel, L"KEYBOARDPIC") != nullptr) return t;
        }
        return -1;
    }
    // The share of sampled screen pixels that are not black.
    double LitShare()
    {
        int lit = 0, all = 0;
        for (int y = 5; y < 600; y += 20) {
            for (int x = 5; x < 800; x += 20) {
                ++all;
                if ((backend->PixelAt(x, y) & 0xFFFFFFu) != 0) ++lit;
            }
        }
        return static_cast<double>(lit) / all;
    }
    // The playing buffers once a just-started stream's thread has started its buffer (real time).
    static int PlayingBuffers(int expected)
    {
        testing_support::WaitUntil([&] { return platform::dsound::VirtualPlayingBuffers() >= expected; });
        return platform::dsound::VirtualPlayingBuffers();
    }
    void ExpectNothingLeft()
    {
        EXPECT_EQ(app->GetWindow()->TimerCount(), 0u) << "no timer outlives the instruction";
        EXPECT_EQ(platform::dsound::VirtualPlayingBuffers(), 0) << "no sound outlives the instruction";
        EXPECT_FALSE(app->IsInstructionPlaying());
    }
};

}  // namespace

TEST_F(InstructionTest, AtStartTheVideoPlaysFullScreenWithItsVoice)
{
    EXPECT_EQ(app->GetStagePanel(), nullptr) << "no picture yet";
    EXPECT_TRUE(app->IsInstructionPlaying());
    const auto panels = InstructionPanels();
    ASSERT_EQ(panels.size(), 1u);
    IMAnimationBase<IMTheoraView>* video = Video(panels[0]);
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->IsPlaying());
    const RECT r = video->GetRect();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 600);
    EXPECT_EQ(PlayingBuffers(1), 1) << "the voice";
    backend->AdvanceMillis(2000);
    Settle();
    EXPECT_GT(LitShare(), 0.5) << "a video frame is on screen";
    EXPECT_EQ(HintPicture(panels[0], L"KEYBOARDPIC"), nullptr) << "no hint while the video plays";
}

TEST_F(InstructionTest, SpaceAndF1DoNothingDuringTheVideoAndEscOpensTheFirstPictureOnce)
{
    Key(VK_SPACE);
    Key(VK_F1);
    EXPECT_EQ(InstructionPanels().size(), 1u);
    EXPECT_EQ(app->GetStagePanel(), nullptr);
    EXPECT_EQ(app->GetExtraInstructionCalls(), 0) << "F1 starts no replay over the first instruction";

    // An auto-repeated Esc queued behind the first one must not start a second picture.
    backend->KeyDown(VK_ESCAPE);
    backend->KeyDown(VK_ESCAPE, true);
    Settle();
    backend->KeyUp(VK_ESCAPE);
    Settle();
    ASSERT_NE(app->GetStagePanel(), nullptr);
    EXPECT_EQ(app->GetNextStage(), L"Dialog2");
    EXPECT_EQ(app->GetExamplePicture()->GetPosition().x, 68) << "the fir tree";
    EXPECT_TRUE(InstructionPanels().empty());
    EXPECT_EQ(WindowPanels(0).size(), 1u);
    ExpectNothingLeft();
}

TEST_F(InstructionTest, TheVideosFramesAreFreedBeforeTheFirstPictureIsMade)
{
    backend->AdvanceMillis(1000);
    Settle();
    ASSERT_TRUE(Video(InstructionPanels().at(0))->IsPlaying());
    const std::size_t withVideo = platform::SoftwareDeviceControl::VideoMemoryInUse();
    platform::SoftwareDeviceControl::ResetVideoMemoryPeak();
    // Pass by pass up to the one that makes the picture: what it draws later is the picture's own business.
    backend->KeyDown(VK_ESCAPE);
    for (int pass = 0; pass < 10 && app->GetStagePanel() == nullptr; ++pass) {
        MSG msg{};
        IMWindow::RunPass(msg, 0);
    }
    ASSERT_NE(app->GetStagePanel(), nullptr);
    EXPECT_LE(platform::SoftwareDeviceControl::VideoMemoryPeak(), withVideo)
        << "the first picture's textures never come on top of the video's";
    Settle();
    backend->KeyUp(VK_ESCAPE);
    Settle();
}

TEST_F(InstructionTest, TheVideosEndShowsTheHintWhoseSpaceBarBlinksUntilSpaceOpensTheFirstPicture)
{
    IMDialogBase<IMEmptyView>* panel = InstructionPanels().at(0);
    const int t = PlayToHint(panel);
    ASSERT_GT(t, 22000) << "the hint follows the 23-second video";
    ASSERT_LE(t, 24000);
    IMStaticPictureBase<IMTextureView>* keyboard = HintPicture(panel, L"KEYBOARDPIC");
    IMStaticPictureBase<IMTextureView>* space = HintPicture(panel, L"KEYSPACE");
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(keyboard->GetPosition().x, 107);
    EXPECT_EQ(keyboard->GetPosition().y, 347);
    EXPECT_EQ(space->GetPosition().x, 237);
    EXPECT_EQ(space->GetPosition().y, 502);
    EXPECT_GE(PlayingBuffers(1), 1) << "the hint's sound";
    EXPECT_EQ(app->GetStagePanel(), nullptr) << "the hint waits for Space";

    // Visible for the first 500 ms, then hidden and shown by turns, one timer at a time.
    const bool hidden[] = {false, true, false, true, false};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(testing::Message() << "blink " << i);
        backend->AdvanceMillis(i == 0 ? 250 : 500);
        Settle();
        EXPECT_EQ(space->IsHidden(), hidden[i]);
        EXPECT_EQ(app->GetWindow()->TimerCount(), 1u);
    }
    EXPECT_FALSE(keyboard->IsHidden());

    Key(VK_SPACE);
    ASSERT_NE(app->GetStagePanel(), nullptr);
    EXPECT_EQ(app->GetNextStage(), L"Dialog2");
    EXPECT_TRUE(InstructionPanels().empty());
    ExpectNothingLeft();
    EXPECT_EQ(IMResourceManager::s_instance->GetTextureWidth(IMResourceManager::s_instance->FindTexture(L"KEYSPACE")),
              0)
        << "the hint's textures went with its panel";
}

TEST_F(InstructionTest, EscDuringTheHintClosesItLikeSpace)
{
    PlayToHint(InstructionPanels().at(0));
    Key(VK_ESCAPE);
    ASSERT_NE(app->GetStagePanel(), nullptr);
    EXPECT_EQ(app->GetNextStage(), L"Dialog2");
    ExpectNothingLeft();
}

TEST_F(InstructionTest, F1DuringAPictureReplaysTheInstructionUntilTheNextKeyAndLeavesThePictureAsItWas)
{
    Key(VK_ESCAPE);
    IMDialogBase<IMEmptyView>* stage = app->GetStagePanel();
    ASSERT_NE(stage, nullptr);

    // Each replay closes at the next key-down of any key, the hint's Space and Esc included.
    const struct {
        int closingKey;
        bool toHint;
    } cases[] = {{'A', false}, {VK_ESCAPE, false}, {VK_SPACE, true}, {VK_F1, true}};
    int calls = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "closing key " << c.closingKey);
        Key(VK_F1);
        ++calls;
        EXPECT_EQ(app->GetExtraInstructionCalls(), calls);
        const auto replays = InstructionPanels();
        ASSERT_EQ(replays.size(), 1u) << "the F1 that opened the replay does not close it";
        EXPECT_TRUE(app->IsInstructionPlaying());
        EXPECT_EQ(PlayingBuffers(1), 1) << "the voice";
        if (c.toHint) {
            ASSERT_GT(PlayToHint(replays[0]), 0);
        }

        Key(c.closingKey);
        EXPECT_TRUE(InstructionPanels().empty());
        EXPECT_EQ(app->GetStagePanel(), stage) << "no other stage starts";
        EXPECT_EQ(app->GetNextStage(), L"Dialog2");
        EXPECT_EQ(WindowPanels(0).size(), 1u);
        ExpectNothingLeft();
    }
    EXPECT_EQ(app->GetExtraInstructionCalls(), 4);
}

TEST_F(InstructionTest, TheTemplatesOwnInstructionIsATextPageThatClosesAfterFiveSecondsAndTakesItsTimerAlong)
{
    Key(VK_ESCAPE);
    IMWindow* window = app->GetWindow();
    for (const bool closedEarly : {false, true}) {
        SCOPED_TRACE(testing::Message() << (closedEarly ? "closed early" : "closed by its timer"));
        auto* panel = new IMDialogBase<IMEmptyView>(window, nullptr, 0);
        app->IMApp<App>::ShowInstruction(panel);
        Settle();
        const auto labels = Find<IMStaticPictureBase<IMTextView>>(panel);
        ASSERT_EQ(labels.size(), 2u);
        const struct {
            const wchar_t* text;
            int height;
            int y;
        } expected[] = {{L"Фестуга", 18, 20}, {L"Справка", 24, 100}};
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(labels[i]->GetText(), expected[i].text);
            EXPECT_EQ(labels[i]->m_height, expected[i].height);
            EXPECT_EQ(labels[i]->m_color, 0xFF072134u);
            const RECT r = labels[i]->GetRect();
            EXPECT_GT(r.right - r.left, 0);
            EXPECT_EQ(r.left, 400 - (r.right - r.left) / 2) << "centred";
            EXPECT_EQ(r.top, expected[i].y);
        }
        EXPECT_EQ(window->TimerCount(), 1u);
        if (closedEarly) {
            panel->Close();
            Settle();
        } else {
            backend->AdvanceMillis(4900);
            Settle();
            EXPECT_EQ(Find<IMDialogBase<IMEmptyView>>(window, 0).back(), panel) << "still open";
            backend->AdvanceMillis(200);
            Settle();
            // Timers fire after the idle pass: the closed panel goes at the next one.
            Settle();
        }
        EXPECT_EQ(WindowPanels(0).size(), 1u) << "only the picture is left";
        EXPECT_EQ(window->TimerCount(), 0u);
    }
}

TEST_F(InstructionTest, AHintWithoutPicturesClosesWhenItsSoundEndsOrAtOnceWithoutSound)
{
    Key(VK_ESCAPE);
    for (const bool device : {true, false}) {
        SCOPED_TRACE(device ? "with a sound device" : "without a sound device");
        if (!device) {
            TearDown();
            platform::dsound::SetVirtualDeviceMissing(true);
            SetUp();
            platform::dsound::SetVirtualDeviceMissing(false);
            EXPECT_TRUE(app->IsInstructionPlaying()) << "the video plays without its voice";
            Key(VK_ESCAPE);
        }
        auto* panel = new IMDialogBase<IMEmptyView>(app->GetWindow(), nullptr, 0);
        Settle();
        app->ShowKeyboardHint(panel, true, false);
        Settle();
        if (device) {
            EXPECT_TRUE(Find<IMStaticPictureBase<IMTextureView>>(panel, 1000).empty()) << "no pictures";
            EXPECT_EQ(WindowPanels(0).size(), 2u) << "open while the sound plays";
            EXPECT_EQ(PlayingBuffers(1), 1);
            // The sound's end reaches the window from its refill thread, in real time.
            for (int t = 0; t < 50 && platform::dsound::VirtualPlayingBuffers() > 0; ++t) {
                platform::dsound::StepVirtualClock(*backend, 200'000);
            }
            testing_support::WaitUntil([&] {
                Settle();
                return WindowPanels(0).size() != 2;
            });
        }
        EXPECT_EQ(WindowPanels(0).size(), 1u) << "only the picture is left";
        ExpectNothingLeft();
    }
}
