// The control base: the click rule, emission order, state notices, focus, closing and slot lifetime.
#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>

#include "support/ProbeControl.h"

using namespace testing_support;
using namespace boost::placeholders;

namespace {

IMMouseEvent Mouse(UINT message, WPARAM wParam, int x = 3, int y = 4)
{
    return IMMouseEvent(nullptr, message, wParam, x, y);
}

struct Step {
    UINT message;
    WPARAM wParam;
};

}  // namespace

TEST(Control, ClickRuleTable)
{
    struct Case {
        const char* name;
        bool enabled;
        std::vector<Step> steps;
        std::vector<std::pair<std::string, UINT>> expected;
        bool pressedAfter;
    };
    const Case cases[] = {
        {"left press and release",
         true,
         {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}},
         {{"button", WM_LBUTTONDOWN}, {"click", IMEVENT_LCLICK}, {"button", WM_LBUTTONUP}},
         false},
        {"right released while left held, then left",
         true,
         {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON}, {WM_RBUTTONUP, MK_LBUTTON},
          {WM_LBUTTONUP, 0}},
         {{"button", WM_LBUTTONDOWN},
          {"button", WM_RBUTTONDOWN},
          {"click", IMEVENT_RCLICK},
          {"button", WM_RBUTTONUP},
          {"click", IMEVENT_LCLICK},
          {"button", WM_LBUTTONUP}},
         false},
        {"release without press", true, {{WM_LBUTTONUP, 0}}, {{"button", WM_LBUTTONUP}}, false},
        {"middle click", true, {{WM_MBUTTONDOWN, MK_MBUTTON}, {WM_MBUTTONUP, 0}},
         {{"button", WM_MBUTTONDOWN}, {"click", IMEVENT_MCLICK}, {"button", WM_MBUTTONUP}}, false},
        {"double click", true, {{WM_LBUTTONDBLCLK, MK_LBUTTON}},
         {{"button", WM_LBUTTONDBLCLK}, {"dblclk", WM_LBUTTONDBLCLK}}, true},
        {"wheel with exactly the left button held", true, {{WM_MOUSEWHEEL, MAKEWPARAM(MK_LBUTTON, -120)}},
         {{"button", WM_MOUSEWHEEL}}, true},
        {"wheel with left and shift held", true, {{WM_MOUSEWHEEL, MAKEWPARAM(MK_LBUTTON | MK_SHIFT, 120)}},
         {{"button", WM_MOUSEWHEEL}}, false},
        {"disabled: no signal, but the flag follows", false, {{WM_LBUTTONDOWN, MK_LBUTTON}}, {}, true},
        {"disabled press and release", false, {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeControl control;
        std::vector<Emission> log;
        control.RecordAll(log);
        if (!c.enabled) control.Disable();
        log.clear();
        for (const auto& s : c.steps) control.OnMouseButton(Mouse(s.message, s.wParam));
        std::vector<std::pair<std::string, UINT>> got;
        for (const auto& e : log) {
            got.emplace_back(e.signal, e.message);
            EXPECT_EQ(e.sender, &control);
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(control.IsPressed(), c.pressedAfter);
    }
}

TEST(Control, ClickCarriesTheReleasesBitsAndPoint)
{
    ProbeControl control;
    IMMouseEvent click(nullptr, 0, 99, 0, 0);
    control.ConnectClick([&](const IMMouseEvent& e) -> long {
        click = e;
        return 0;
    });
    control.OnMouseButton(Mouse(WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT));
    control.OnMouseButton(Mouse(WM_RBUTTONUP, MK_SHIFT, 17, -2));
    EXPECT_EQ(click.message, IMEVENT_RCLICK);
    EXPECT_EQ(click.wParam, MK_SHIFT);
    EXPECT_EQ(click.x, 17);
    EXPECT_EQ(click.y, -2);
    EXPECT_EQ(click.lParam, 0);
}

TEST(Control, EnablingBetweenPressAndReleaseMakesTheReleaseAClick)
{
    ProbeControl control;
    std::vector<Emission> log;
    control.RecordAll(log);
    control.Disable();
    control.OnMouseButton(Mouse(WM_LBUTTONDOWN, MK_LBUTTON));
    control.Enable();
    log.clear();
    control.OnMouseButton(Mouse(WM_LBUTTONUP, 0));
    EXPECT_EQ(Names(log), (std::vector<std::string>{"click", "button"}));
}

TEST(Control, DisabledControlKeepsMovesHoverKeysAndNotices)
{
    ProbeControl control;
    std::vector<Emission> log;
    control.RecordAll(log);
    control.Disable();
    control.OnMouseEnter(Mouse(IMEVENT_MOUSEENTER, 0));
    control.OnMouseMove(Mouse(WM_MOUSEMOVE, 0));
    control.OnMouseButton(Mouse(WM_LBUTTONDBLCLK, MK_LBUTTON));
    control.OnKey(IMKeyboardEvent(nullptr, WM_KEYDOWN, VK_SPACE, 1));
    control.OnMouseLeave(Mouse(WM_MOUSELEAVE, 0));
    control.Hide();
    EXPECT_EQ(Names(log),
              (std::vector<std::string>{"disable", "dirty", "enter", "move", "keydown", "key", "leave", "hide", "dirty"}));
    EXPECT_FALSE(control.IsHovered());
}

TEST(Control, KeySignalsComeDownThenAnyAndCharactersOnlyAsAny)
{
    ProbeControl control;
    std::vector<Emission> log;
    control.RecordAll(log);
    control.OnKey(IMKeyboardEvent(nullptr, WM_SYSKEYDOWN, 'X', 0));
    control.OnKey(IMKeyboardEvent(nullptr, WM_CHAR, 'x', 0));
    control.OnKey(IMKeyboardEvent(nullptr, WM_KEYUP, 'X', 0));
    EXPECT_EQ(Names(log), (std::vector<std::string>{"keydown", "key", "key", "keyup", "key"}));
}

TEST(Control, StateNoticesSeeTheOldState)
{
    ProbeControl control;
    std::vector<bool> seen;
    control.ConnectDisable([&](const IMEvent&) -> long {
        seen.push_back(control.IsEnabled());
        return 0;
    });
    control.ConnectHide([&](const IMEvent&) -> long {
        seen.push_back(control.IsHidden());
        return 0;
    });
    control.Disable();
    control.Hide();
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(control.IsEnabled());
    EXPECT_TRUE(control.IsHidden());
}

TEST(Control, FocusOnlyForFocusableControlsAndOnlyOnChange)
{
    ProbeControl control;
    std::vector<Emission> log;
    control.RecordAll(log);
    control.SetFocus(true);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(control.IsFocused());
    control.SetFocusable(true);
    control.SetFocus(true);
    control.SetFocus(true);
    control.SetFocus(false);
    EXPECT_EQ(Names(log), (std::vector<std::string>{"setfocus", "killfocus"}));
    EXPECT_EQ(log[0].message, IMEVENT_SETFOCUS);
    EXPECT_EQ(log[1].message, IMEVENT_KILLFOCUS);
}

TEST(Control, SignalsWithoutSlotsAreNeverInvoked)
{
    // The last-value combiner throws when invoked with no slot: every handler must skip empty signals.
    ProbeControl control;
    EXPECT_NO_THROW({
        control.OnMouseButton(Mouse(WM_LBUTTONDOWN, MK_LBUTTON));
        control.OnMouseButton(Mouse(WM_LBUTTONUP, 0));
        control.OnMouseButton(Mouse(WM_LBUTTONDBLCLK, MK_LBUTTON));
        control.OnClick(Mouse(IMEVENT_LCLICK, 0));
        control.OnMouseMove(Mouse(WM_MOUSEMOVE, 0));
        control.OnMouseEnter(Mouse(IMEVENT_MOUSEENTER, 0));
        control.OnMouseLeave(Mouse(WM_MOUSELEAVE, 0));
        control.OnKey(IMKeyboardEvent(nullptr, WM_KEYDOWN, 'A', 0));
        control.OnKey(IMKeyboardEvent(nullptr, WM_KEYUP, 'A', 0));
        control.OnPaint(IMEvent(nullptr, WM_PAINT));
        control.OnIdle(IMEvent(nullptr, WM_CLOSE));
        control.Disable();
        control.Enable();
        control.Hide();
        control.Show();
        control.SetFocusable(true);
        control.SetFocus(true);
        control.SetFocus(false);
        control.Close();
    });
}

namespace {

struct Listener : boost::signals2::trackable {
    int calls = 0;
    long On(const IMMouseEvent&)
    {
        ++calls;
        return 0;
    }
};

class Target : public ProbeControl {
public:
    int* hits = nullptr;
    long OnOther(const IMMouseEvent&)
    {
        ++*hits;
        return 0;
    }
};

}  // namespace

TEST(Control, SlotBoundToADeletedControlIsGone)
{
    ProbeControl source;
    int hits = 0;
    auto* target = new Target;
    target->hits = &hits;
    source.ConnectClick(boost::bind(&Target::OnOther, target, _1));
    source.OnClick(Mouse(IMEVENT_LCLICK, 0));
    EXPECT_EQ(hits, 1);
    delete target;
    source.OnClick(Mouse(IMEVENT_LCLICK, 0));
    EXPECT_EQ(hits, 1);

    auto* listener = new Listener;
    source.ConnectMouseMove(boost::bind(&Listener::On, listener, _1));
    delete listener;
    EXPECT_NO_THROW(source.OnMouseMove(Mouse(WM_MOUSEMOVE, 0)));
}

TEST(Control, CloseEmitsCloseThenDetachesAllButFocus)
{
    ProbeControl control;
    control.SetFocusable(true);
    std::vector<Emission> log;
    control.RecordAll(log);
    control.Close();
    EXPECT_EQ(Names(log), (std::vector<std::string>{"close"}));
    log.clear();
    control.OnMouseButton(Mouse(WM_LBUTTONDOWN, MK_LBUTTON));
    control.OnMouseButton(Mouse(WM_LBUTTONUP, 0));
    control.OnKey(IMKeyboardEvent(nullptr, WM_KEYDOWN, 'A', 0));
    control.Disable();
    control.Close();
    control.SetFocus(true);
    EXPECT_EQ(Names(log), (std::vector<std::string>{"setfocus"}));
}
