// The scroll bar: layout from range, page and position, the position signal, steps by buttons and page areas with
// the held-button repeat on the window's clock, and the slider drag.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/scroll/IMScroll.h"
#include "support/WindowFixture.h"

using namespace testing_support;

namespace {

// A bar 14 pixels wide and 240 high at (700, 100): track 212 pixels.
class Scroll : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        const RECT rect{700, 100, 714, 340};
        bar = new IMScroll(window, &rect);
        bar->SetRect(rect);
        bar->SetRange(0, 400);
        bar->SetPage(236);
        bar->ConnectPositionChanged([this](const IMEvent& e, int position) {
            EXPECT_EQ(e.sender, bar);
            EXPECT_EQ(e.message, IMEVENT_NONE);
            EXPECT_EQ(bar->GetPosition(), position);
            reported.push_back(position);
            return 0L;
        });
        Settle();
        timers = window->TimerCount();
    }
    void Press(int x, int y)
    {
        backend->MouseMove(x, y);
        backend->ButtonDown(platform::MouseButton::Left, x, y);
        Settle();
    }
    void Release(int x, int y)
    {
        backend->ButtonUp(platform::MouseButton::Left, x, y);
        Settle();
    }
    void Move(int x, int y)
    {
        backend->MouseMove(x, y);
        Settle();
    }
    void Tick(int millis)
    {
        Advance(millis);
        Settle();
    }
    RECT SliderRect() const { return bar->GetSlider()->GetRect(); }

    IMScroll* bar = nullptr;
    std::vector<int> reported;
    std::size_t timers = 0;
};

}  // namespace

TEST_F(Scroll, LayoutFollowsRangePageAndPosition)
{
    EXPECT_TRUE(bar->GetUpButton()->GetRect() == (RECT{0, 0, 14, 14}));
    EXPECT_TRUE(bar->GetDownButton()->GetRect() == (RECT{0, 226, 14, 240}));
    EXPECT_TRUE(SliderRect() == (RECT{0, 14, 14, 139}));  // 212 * 236 / 400 = 125 high
    EXPECT_TRUE(bar->GetPageUpArea()->GetRect() == (RECT{0, 14, 14, 28}));
    EXPECT_TRUE(bar->GetPageDownArea()->GetRect() == (RECT{0, 139, 14, 226}));
    EXPECT_TRUE(bar->GetBackground()->GetRect() == (RECT{0, 0, 14, 240}));
    bar->SetPosition(1000);
    EXPECT_EQ(bar->GetPosition(), 164);
    EXPECT_TRUE(SliderRect() == (RECT{0, 100, 14, 225}));  // 212 * 164 / 400 = 86
    EXPECT_EQ(reported, (std::vector<int>{164}));
}

TEST_F(Scroll, OnlyARealChangeOfPositionIsReported)
{
    EXPECT_TRUE(reported.empty());
    bar->SetPosition(0);
    bar->SetPosition(-5);
    EXPECT_TRUE(reported.empty());
    bar->SetPosition(50);
    // Range and page keep the position inside quietly.
    bar->SetPage(380);
    EXPECT_EQ(bar->GetPosition(), 20);
    bar->SetRange(0, 390);
    EXPECT_EQ(bar->GetPosition(), 10);
    EXPECT_EQ(reported, (std::vector<int>{50}));
    // A page larger than the range: the upper bound wins, below the minimum.
    bar->SetRange(0, 100);
    bar->SetPage(150);
    bar->SetPosition(0);
    EXPECT_EQ(bar->GetPosition(), -50);
}

TEST_F(Scroll, StepButtonRepeatsWhileHeld)
{
    Press(707, 333);  // down button: page / 10 = 23
    EXPECT_EQ(reported, (std::vector<int>{23}));
    EXPECT_EQ(window->TimerCount(), timers + 1);
    Tick(499);
    EXPECT_EQ(bar->GetPosition(), 23);
    Tick(1);
    EXPECT_EQ(bar->GetPosition(), 46);
    Tick(49);
    EXPECT_EQ(bar->GetPosition(), 46);
    Tick(1);
    EXPECT_EQ(bar->GetPosition(), 69);
    EXPECT_EQ(window->TimerCount(), timers + 1);
    for (int i = 0; i < 10; ++i) Tick(50);
    EXPECT_EQ(bar->GetPosition(), 164);  // held at the end while the ticks go on
    Release(707, 333);
    EXPECT_EQ(window->TimerCount(), timers);
    EXPECT_EQ(bar->GetRepeatTimer(), 0u);
    Tick(1000);
    EXPECT_EQ(bar->GetPosition(), 164);

    Tick(1000);                       // no double click with the next press
    Press(707, 107);                  // up button
    Release(707, 107);
    EXPECT_EQ(bar->GetPosition(), 141);
    Press(707, 107);                  // the second press of a double click does not step
    Release(707, 107);
    EXPECT_EQ(bar->GetPosition(), 141);
    EXPECT_EQ(window->TimerCount(), timers);
}

TEST_F(Scroll, PageAreasStepByAPageAndClamp)
{
    Press(707, 300);  // page-down area
    Release(707, 300);
    EXPECT_EQ(bar->GetPosition(), 164);
    Tick(1000);
    Press(707, 150);  // page-up area, above the slider now
    Release(707, 150);
    EXPECT_EQ(bar->GetPosition(), 0);
    EXPECT_EQ(reported, (std::vector<int>{164, 0}));
    EXPECT_EQ(window->TimerCount(), timers);
}

TEST_F(Scroll, LeavingTheHeldButtonStopsTheRepeatForGood)
{
    Press(707, 333);
    Tick(500);
    EXPECT_EQ(bar->GetPosition(), 46);
    Move(650, 233);  // off the bar, button still held
    EXPECT_EQ(window->TimerCount(), timers);
    Tick(500);
    Move(707, 333);  // back on it
    Tick(500);
    EXPECT_EQ(bar->GetPosition(), 46);
    Release(707, 333);
    EXPECT_EQ(bar->GetPosition(), 46);
}

TEST_F(Scroll, SliderFollowsTheDragWithinTheTrack)
{
    Press(707, 150);  // on the slider
    EXPECT_TRUE(bar->IsTracking());
    Move(707, 160);
    EXPECT_EQ(SliderRect().top, 24);
    EXPECT_EQ(bar->GetPosition(), 19);  // 10 * 400 / 212 = 18.9
    Move(707, 335);                     // past the end, over the down button
    EXPECT_EQ(SliderRect().top, 101);
    Move(300, 500);                     // off the button and the bar: the drag goes on
    EXPECT_EQ(SliderRect().top, 101);
    EXPECT_EQ(bar->GetPosition(), 164);
    Move(300, 490);                     // the anchor followed the cursor: back at once
    EXPECT_EQ(SliderRect().top, 91);
    EXPECT_EQ(bar->GetPosition(), 145);
    Release(20, 20);                    // anywhere in the window
    EXPECT_FALSE(bar->IsTracking());
    Move(300, 300);
    EXPECT_EQ(bar->GetPosition(), 145);
    EXPECT_EQ(reported, (std::vector<int>{19, 164, 145}));
    // Idle again, the layout places the slider.
    bar->SetPosition(0);
    EXPECT_TRUE(SliderRect() == (RECT{0, 14, 14, 139}));
}

TEST_F(Scroll, WithoutARectangleTheBarTakesTheParentsRightEdge)
{
    auto* side = new IMScroll(window, nullptr);
    EXPECT_TRUE(side->GetRect() == (RECT{784, 0, 800, 600}));
    EXPECT_TRUE(side->GetDownButton()->GetRect() == (RECT{0, 584, 16, 600}));
    EXPECT_TRUE(side->GetSlider()->GetRect() == (RECT{0, 16, 16, 72}));  // 568 * 10 / 100 = 56
}

TEST_F(Scroll, ClosingTheBarWhileRepeatingLeavesNoTimer)
{
    Press(707, 333);
    Tick(500);
    ASSERT_EQ(window->TimerCount(), timers + 1);
    bar->Close();
    Settle();
    EXPECT_EQ(window->TimerCount(), timers);
    Tick(500);
    Release(707, 333);
}
