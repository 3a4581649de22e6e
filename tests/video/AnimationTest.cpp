// The animation control on the manual clock: frames follow the clock, start and finish, stop, close.
#include <gtest/gtest.h>

#include "VideoSupport.h"
#include "framework/video/IMAnimationBase.h"
#include "support/WindowFixture.h"

using namespace video_test;

namespace {

class AnimationTest : public testing_support::WindowFixture {
protected:
    // A control on the window, its view opened, its signals counted; the window owns it.
    IMAnimationBase<IMTheoraView>* Make(const Bytes& video, int period)
    {
        auto* control = new IMAnimationBase<IMTheoraView>(window);
        control->Open(video.data(), static_cast<int>(video.size()));
        control->SetRect(RECT{0, 0, 320, 240});
        control->m_framePeriod = period;
        control->ConnectStart([this](const IMEvent& e) { return OnSignal(e, starts); });
        control->ConnectFinish([this](const IMEvent& e) { return OnSignal(e, finishes); });
        control->ConnectFrame([this](const IMEvent& e) { return OnSignal(e, frames); });
        Settle();
        return control;
    }
    long OnSignal(const IMEvent& e, int& count)
    {
        ++count;
        EXPECT_EQ(e.message, IMEVENT_NONE);
        return 0;
    }
    // Moves the manual clock to `millis` after the start and runs one idle pass.
    void At(std::int64_t millis)
    {
        Advance(static_cast<int>(millis - now));
        now = millis;
        Settle();
    }

    std::int64_t now = 0;
    int starts = 0, finishes = 0, frames = 0;
};

}  // namespace

TEST_F(AnimationTest, PraiseVideoFollowsTheClockAndFinishesOnce)
{
    const Bytes video = Compiled("praise_video_0");
    IMAnimationBase<IMTheoraView>* control = Make(video, 5000);
    control->Start();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(frames, 1) << "the frame signal fires on start";
    for (std::int64_t t = 0; t < 2167; ++t) {
        At(t);
        // Frame k is due once 5000 / 60000 s per frame have passed k times.
        ASSERT_EQ(control->GetCurrentFrame(), std::min<std::int64_t>(t * 60 / 5000, 25)) << t << " ms";
        if (t == 1000) {
            // In steady play the frame on show is the frame asked for, on screen as decoded.
            const Reference reference = DecodeReference(video, 12);
            const std::uint32_t shown = backend->PixelAt(100, 100);
            const unsigned char* expected = &reference.pixels[(100 * 320 + 100) * 4];
            EXPECT_EQ(shown & 0xFFFFFFu, (std::uint32_t{expected[2]} << 16) | (expected[1] << 8) | expected[0]);
        }
    }
    EXPECT_EQ(finishes, 0);
    EXPECT_TRUE(control->IsPlaying());
    At(2167);  // 26 periods: past the last frame
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(control->IsPlaying());
    EXPECT_EQ(frames, 1 + 25) << "once on start and before each frame change, not on the finish";
    At(5000);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(control->GetCurrentFrame(), 25) << "the last frame stays on show";
}

TEST_F(AnimationTest, InstructionVideoFinishesAfter574PeriodsOfFortyMilliseconds)
{
    const Bytes video = Compiled("111");
    IMAnimationBase<IMTheoraView>* control = Make(video, 2400);
    control->Start();
    // Idle passes that come seldom ask for the frame due at that moment.
    for (std::int64_t t = 1000; t < 22960; t += 1000) {
        At(t);
        ASSERT_EQ(control->GetCurrentFrame(), t / 40);
    }
    At(22959);
    EXPECT_EQ(control->GetCurrentFrame(), 573);
    EXPECT_EQ(finishes, 0);
    At(22960);
    EXPECT_EQ(finishes, 1);
}

TEST_F(AnimationTest, WithItsLastFrameKnownThePlayShowsThatFrameForAWholePeriodAndFinishesAfterIt)
{
    const Bytes video = Compiled("praise_video_0");
    IMAnimationBase<IMTheoraView>* control = Make(video, 5000);
    control->SetLastFrame(25);
    control->Start();
    // 26 frames of 5000 / 60000 s: the last one is due after 2083.3 ms, the end after 2166.7 ms.
    for (const std::int64_t t : {2000, 2083, 2084, 2166}) {
        At(t);
        EXPECT_EQ(control->GetCurrentFrame(), std::min<std::int64_t>(t * 60 / 5000, 25)) << t << " ms";
        EXPECT_EQ(finishes, 0) << t << " ms";
    }
    At(2167);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(control->GetCurrentFrame(), 25);
}

TEST_F(AnimationTest, AJumpPastTheEndFinishesAtTheNextFrameChange)
{
    const Bytes video = Compiled("praise_video_1");
    IMAnimationBase<IMTheoraView>* control = Make(video, 5000);
    control->Start();
    At(10000);  // 120 periods: the view meets the end of its data while decoding towards frame 120
    EXPECT_EQ(control->GetCurrentFrame(), 120);
    EXPECT_EQ(control->GetLastFrame(), 25);
    EXPECT_EQ(finishes, 0);
    At(10001);
    EXPECT_EQ(finishes, 1);
}

TEST_F(AnimationTest, StopEndsThePlayAndKeepsTheFrame)
{
    const Bytes video = Compiled("praise_video_2");
    IMAnimationBase<IMTheoraView>* control = Make(video, 5000);
    control->Start();
    At(500);
    EXPECT_EQ(control->GetCurrentFrame(), 6);
    control->Stop();
    EXPECT_EQ(finishes, 1);
    At(1500);
    EXPECT_EQ(control->GetCurrentFrame(), 6);
    EXPECT_EQ(finishes, 1);
}

TEST_F(AnimationTest, AControlClosedWhilePlayingGoesQuietlyWithItsTextures)
{
    const Bytes video = Compiled("praise_video_3");
    const std::wstring number = std::to_wstring(IMTheoraView::s_textureCounter);
    const std::wstring front = L"IMTheoraView1" + number;
    IMAnimationBase<IMTheoraView>* control = Make(video, 5000);
    IMResourceManager* rm = IMResourceManager::s_instance;
    const int unknown = rm->FindTexture(L"no such texture");
    EXPECT_NE(rm->FindTexture(front), unknown);
    control->Start();
    At(300);
    control->Close();
    At(400);
    At(5000);
    EXPECT_EQ(finishes, 0);
    EXPECT_EQ(rm->FindTexture(front), unknown);
    EXPECT_EQ(rm->FindTexture(L"IMTheoraView2" + number), unknown);
}

TEST_F(AnimationTest, APeriodOfZeroEndsThePlayInsteadOfDividingByZero)
{
    const Bytes video = Compiled("praise_video_4");
    IMAnimationBase<IMTheoraView>* control = Make(video, 0);
    control->Start();
    At(100);
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(control->IsPlaying());
}
