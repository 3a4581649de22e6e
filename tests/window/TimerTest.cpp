// The window's timers on the manual clock: when they are due, drift, removal from slots, ids.
#include <boost/bind/bind.hpp>

#include "support/WindowFixture.h"

using namespace testing_support;

namespace {

class TimerTest : public WindowFixture {
protected:
    unsigned Add(unsigned interval, std::vector<unsigned>& fired, bool removeSelf = false)
    {
        const unsigned id = window->AddTimer(interval);
        window->ConnectTimer(id, [this, id, &fired, removeSelf](const IMEvent& e) -> long {
            EXPECT_EQ(e.sender, window);
            EXPECT_EQ(e.message, IMEVENT_NONE);
            fired.push_back(id);
            if (removeSelf) window->RemoveTimer(id);
            return 0;
        });
        return id;
    }
};

}  // namespace

TEST_F(TimerTest, DueAtItsIntervalAndDriftingByItsLateness)
{
    std::vector<unsigned> fired;
    Add(500, fired);
    struct Step {
        int advance;
        std::size_t firedAfter;
    };
    const Step steps[] = {
        {499, 0},  // 499 ms: not yet
        {1, 1},    // 500 ms: due
        {0, 1},    // never twice in one reading
        {480, 1},  // 980 ms: 480 since the firing
        {40, 2},   // 1020 ms: 520 since the firing at 500
        {499, 2},  // 1519 ms: the lateness moved the period on
        {1, 3},    // 1520 ms
    };
    for (const auto& s : steps) {
        Advance(s.advance);
        Pass();
        EXPECT_EQ(fired.size(), s.firedAfter) << "after " << s.advance;
    }
}

// Each firing reads the clock afresh: time spent in one timer's slot moves the period of every timer fired after it
// in the same pass.
TEST_F(TimerTest, ASlowSlotDelaysThePeriodOfTheTimersFiredAfterIt)
{
    std::vector<unsigned> fired;
    const unsigned slow = window->AddTimer(100);
    window->ConnectTimer(slow, [this, slow](const IMEvent&) -> long {
        Advance(30);
        window->RemoveTimer(slow);
        return 0;
    });
    Add(100, fired);
    Advance(100);
    Pass();
    ASSERT_EQ(fired.size(), 1u);
    Advance(70);  // 100 ms after the pass began, 70 after the firing
    Pass();
    EXPECT_EQ(fired.size(), 1u);
    Advance(30);
    Pass();
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(TimerTest, SlotRemovingItsTimerFiresOnceAndTheWalkGoesOn)
{
    std::vector<unsigned> fired;
    const unsigned once = Add(100, fired, true);
    const unsigned next = Add(100, fired);
    Advance(100);
    Pass();
    EXPECT_EQ(fired, (std::vector<unsigned>{once, next}));
    Advance(100);
    Pass();
    EXPECT_EQ(fired, (std::vector<unsigned>{once, next, next}));
    EXPECT_EQ(window->TimerCount(), 1u);
}

TEST_F(TimerTest, TimerAddedInASlotWaitsForItsOwnPeriod)
{
    std::vector<unsigned> fired;
    unsigned added = 0;
    const unsigned first = window->AddTimer(10);
    window->ConnectTimer(first, [&](const IMEvent&) -> long {
        window->RemoveTimer(first);
        added = Add(0, fired);
        return 0;
    });
    Advance(10);
    Pass();
    EXPECT_TRUE(fired.empty()) << "a timer made during the walk is not due in it";
    Advance(1);
    Pass();
    EXPECT_EQ(fired, (std::vector<unsigned>{added}));
}

TEST_F(TimerTest, IdsAreNeverReusedAndUnknownIdsChangeNothing)
{
    std::vector<unsigned> fired;
    const unsigned a = Add(5, fired);
    const unsigned b = Add(5, fired);
    EXPECT_EQ(b, a + 1);
    window->RemoveTimer(a);
    EXPECT_EQ(window->AddTimer(5), b + 1);
    EXPECT_EQ(window->RemoveTimer(0), 0);
    window->RemoveTimer(999);
    EXPECT_FALSE(window->ConnectTimer(0, [](const IMEvent&) -> long { return 0; }).connected());
    EXPECT_FALSE(window->ConnectTimer(a, [](const IMEvent&) -> long { return 0; }).connected());
    EXPECT_EQ(window->TimerCount(), 2u);
}

TEST_F(TimerTest, QuietLoopWaitsUntilTheNextTimerAndABusyOneUntilTheNextFrame)
{
    // The device shows 75 frames a second: one every 13.3 ms.
    Settle();
    EXPECT_EQ(window->NextWait(), 13) << "a frame was just drawn: the next one is a frame period away";
    Advance(5);
    EXPECT_EQ(window->NextWait(), 8);
    Advance(9);
    EXPECT_EQ(window->NextWait(), 12) << "a frame slot passed without a frame: the next slot";
    Advance(300);
    EXPECT_EQ(window->NextWait(), 100) << "nothing due: the longest quiet wait";
    const unsigned id = window->AddTimer(30);
    EXPECT_EQ(window->NextWait(), 30);
    Advance(29);
    EXPECT_EQ(window->NextWait(), 1);
    Advance(5);
    EXPECT_EQ(window->NextWait(), 1) << "an overdue timer is waited for as little as possible";
    window->RemoveTimer(id);
    PostMessageW(IMWindow::s_hwnd, WM_USER, 0, 0);
    Pass();
    const int busy = window->NextWait();
    EXPECT_GE(busy, 1);
    EXPECT_LE(busy, 13) << "a message makes the loop look again at the next frame";
    window->AddTimer(3);
    EXPECT_EQ(window->NextWait(), 3) << "a timer due before the next frame is not kept waiting";
}
