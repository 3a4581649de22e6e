// Dialogs: deferred merging and deletion, hover by layer and order, focus and key routing.
#include <gtest/gtest.h>

#include <memory>

#include "support/ProbeControl.h"

using namespace testing_support;

namespace {

class Counted : public ProbeControl {
public:
    Counted(IMDialog* parent, int layer, RECT rect, int* deleted) : ProbeControl(parent, layer, rect), m_deleted(deleted) {}
    ~Counted() override { ++*m_deleted; }

private:
    int* m_deleted;
};

struct Root {
    std::unique_ptr<IMDialog> dialog = std::make_unique<IMDialog>(nullptr, nullptr, 0);
    void Idle() { dialog->OnIdle(IMEvent(dialog.get(), WM_CLOSE)); }
    void Move(int x, int y) { dialog->OnMouseMove(IMMouseEvent(dialog.get(), WM_MOUSEMOVE, 0, x, y)); }
    void Button(UINT message, WPARAM bits, int x, int y)
    {
        dialog->OnMouseButton(IMMouseEvent(dialog.get(), message, bits, x, y));
    }
};

}  // namespace

TEST(Dialog, ChildJoinsAtTheNextIdlePassOnly)
{
    Root root;
    auto* child = new ProbeControl(root.dialog.get(), 0, RECT{0, 0, 50, 50});
    EXPECT_TRUE(root.dialog->IsDirty());
    root.Move(10, 10);
    EXPECT_EQ(root.dialog->GetHovered(), nullptr) << "a pending child is not hit";
    root.Idle();
    root.Move(11, 10);
    EXPECT_EQ(root.dialog->GetHovered(), child);
}

TEST(Dialog, LaterChildAndHigherLayerAreOnTop)
{
    Root root;
    auto* high = new ProbeControl(root.dialog.get(), 2, RECT{0, 0, 100, 100});
    auto* first = new ProbeControl(root.dialog.get(), 0, RECT{0, 0, 100, 100});
    auto* second = new ProbeControl(root.dialog.get(), 0, RECT{50, 50, 150, 150});
    root.Idle();
    root.Move(60, 60);
    EXPECT_EQ(root.dialog->GetHovered(), high);
    root.Move(120, 120);
    EXPECT_EQ(root.dialog->GetHovered(), second);
    second->Hide();
    EXPECT_EQ(root.dialog->GetHovered(), nullptr) << "hidden under a resting cursor, nothing else below";
    root.Move(60, 110);
    EXPECT_EQ(root.dialog->GetHovered(), nullptr);
    root.Move(30, 110);
    EXPECT_EQ(root.dialog->GetHovered(), nullptr);
    high->Hide();
    root.Move(60, 60);
    EXPECT_EQ(root.dialog->GetHovered(), first);
}

TEST(Dialog, HidingTheHoveredChildHoversTheOneBelow)
{
    Root root;
    auto* below = new ProbeControl(root.dialog.get(), 0, RECT{0, 0, 100, 100});
    auto* above = new ProbeControl(root.dialog.get(), 0, RECT{0, 0, 100, 100});
    std::vector<Emission> belowLog, aboveLog;
    below->RecordAll(belowLog);
    above->RecordAll(aboveLog);
    std::vector<std::string> order;
    below->ConnectMouseEnter([&](const IMMouseEvent&) -> long {
        order.push_back("below enter");
        return 0;
    });
    above->ConnectMouseLeave([&](const IMMouseEvent&) -> long {
        order.push_back("above leave");
        return 0;
    });
    root.Idle();
    root.Move(5, 5);
    belowLog.clear();
    aboveLog.clear();
    above->Hide();
    EXPECT_EQ(root.dialog->GetHovered(), below);
    EXPECT_EQ(Names(belowLog), (std::vector<std::string>{"enter"}));
    EXPECT_EQ(Names(aboveLog), (std::vector<std::string>{"hide", "dirty", "leave"}));
    EXPECT_EQ(order, (std::vector<std::string>{"below enter", "above leave"})) << "the new child hears first";
}

// A child that changes re-tracks the hover only when it lies under the resting cursor or has just left it:
// elsewhere, a change does not hand the hover to a child merged meanwhile under the cursor.
TEST(Dialog, OnlyAChangeAtTheRestingCursorReTracksTheHover)
{
    Root root;
    auto* under = new ProbeControl(root.dialog.get(), 0, RECT{0, 0, 50, 50});
    auto* elsewhere = new ProbeControl(root.dialog.get(), 0, RECT{200, 200, 250, 250});
    root.Idle();
    root.Move(10, 10);
    ASSERT_EQ(root.dialog->GetHovered(), under);
    auto* merged = new ProbeControl(root.dialog.get(), 1, RECT{0, 0, 50, 50});
    root.Idle();
    EXPECT_EQ(root.dialog->GetHovered(), under) << "merging does not re-track";

    elsewhere->SetDirty(true);
    EXPECT_EQ(root.dialog->GetHovered(), under);
    merged->SetDirty(true);
    EXPECT_EQ(root.dialog->GetHovered(), merged);
}

TEST(Dialog, ControlMadeInAClickSlotIsNotHitBeforeTheNextIdlePass)
{
    Root root;
    auto* button = new ProbeControl(root.dialog.get(), 0, RECT{0, 0, 20, 20});
    ProbeControl* made = nullptr;
    button->ConnectClick([&](const IMMouseEvent&) -> long {
        made = new ProbeControl(root.dialog.get(), 5, RECT{0, 0, 20, 20});
        return 0;
    });
    root.Idle();
    root.Move(5, 5);
    root.Button(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
    root.Button(WM_LBUTTONUP, 0, 5, 5);
    ASSERT_NE(made, nullptr);
    root.Move(6, 5);
    EXPECT_EQ(root.dialog->GetHovered(), button);
    root.Idle();
    root.Move(7, 5);
    EXPECT_EQ(root.dialog->GetHovered(), made);
}

TEST(Dialog, ControlClosingItselfInItsClickSlotFinishesDetachedAndGoesAtTheNextIdlePass)
{
    Root root;
    int deleted = 0;
    auto* button = new Counted(root.dialog.get(), 0, RECT{0, 0, 20, 20}, &deleted);
    int buttonSlots = 0;
    button->ConnectClick([&](const IMMouseEvent&) -> long {
        button->Close();
        return 0;
    });
    button->ConnectMouseButton([&](const IMMouseEvent&) -> long {
        ++buttonSlots;
        return 0;
    });
    root.Idle();
    root.Move(5, 5);
    root.Button(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
    EXPECT_EQ(buttonSlots, 1);
    root.Button(WM_LBUTTONUP, 0, 5, 5);
    EXPECT_EQ(buttonSlots, 1) << "the button-up after the click finds the signal detached";
    EXPECT_EQ(deleted, 0);
    root.Idle();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(root.dialog->GetHovered(), nullptr);
    EXPECT_TRUE(root.dialog->GetLayers().empty());
}

TEST(Dialog, ClosingAPendingChildDeletesItAtOnceAfterItsCloseSlots)
{
    Root root;
    int deleted = 0;
    auto* child = new Counted(root.dialog.get(), 3, RECT{0, 0, 5, 5}, &deleted);
    bool closeSlotRan = false;
    child->ConnectClose([&](const IMEvent&) -> long {
        closeSlotRan = true;
        EXPECT_EQ(deleted, 0);
        return 0;
    });
    child->Close();
    EXPECT_TRUE(closeSlotRan);
    EXPECT_EQ(deleted, 1);
}

TEST(Dialog, DeletingAFocusedPendingChildLeavesNoPointerBehind)
{
    Root root;
    int deleted = 0;
    auto* edit = new Counted(root.dialog.get(), 0, RECT{0, 0, 5, 5}, &deleted);
    edit->SetFocusable(true);
    edit->SetFocus(true);
    ASSERT_EQ(root.dialog->GetFocused(), edit);
    edit->Close();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(root.dialog->GetFocused(), nullptr);
    root.dialog->OnKey(IMKeyboardEvent(root.dialog.get(), WM_KEYDOWN, 'A', 0));
}

// Keys reach a focused child before it has joined: closing it there deletes it at once, under its own handler.
TEST(Dialog, APendingPanelThatClosesItselfInItsKeySlotsIsNotTouchedAfterwards)
{
    for (const bool onKeyDown : {true, false}) {
        SCOPED_TRACE(onKeyDown ? "key-down slot" : "key slot");
        Root root;
        auto* panel = IMDialog::AddPanel(root.dialog.get(), 0, 0, 50, 50, 0);
        new ProbeControl(panel, 0, RECT{0, 0, 5, 5});
        panel->SetFocus(true);
        ASSERT_EQ(root.dialog->GetFocused(), panel);
        int later = 0;
        const auto close = [&](const IMKeyboardEvent&) -> long {
            panel->Close();
            return 0;
        };
        if (onKeyDown) {
            panel->ConnectKeyDown(close);
            panel->ConnectKey([&](const IMKeyboardEvent&) -> long { return ++later; });
        } else {
            panel->ConnectKey(close);
        }
        root.dialog->OnKey(IMKeyboardEvent(root.dialog.get(), WM_KEYDOWN, VK_RETURN, 0));
        EXPECT_EQ(later, 0) << "no slot of the deleted panel runs";
        EXPECT_EQ(root.dialog->GetFocused(), nullptr);
        EXPECT_TRUE(root.dialog->GetLayers().empty());
    }
}

TEST(Dialog, ClosingADialogDeletesItsWholeSubtreeWithoutCloseSignals)
{
    Root root;
    int deleted = 0;
    auto* panel = IMDialog::AddPanel(root.dialog.get(), 10, 10, 100, 100, 0);
    auto* inner = new Counted(panel, 0, RECT{0, 0, 5, 5}, &deleted);
    bool innerClosed = false;
    inner->ConnectClose([&](const IMEvent&) -> long {
        innerClosed = true;
        return 0;
    });
    root.Idle();  // merges the panel, whose own pass merges the child
    new Counted(panel, 0, RECT{0, 0, 5, 5}, &deleted);  // still waiting to join when the panel closes
    panel->Close();
    EXPECT_FALSE(innerClosed);
    EXPECT_EQ(deleted, 0);
    root.Idle();
    EXPECT_EQ(deleted, 2);
}

TEST(Dialog, KeysFollowTheChainOfFocusedChildrenAfterEachDialogsOwnSignals)
{
    Root root;
    auto* bar = IMDialog::AddPanel(root.dialog.get(), 100, 100, 200, 50, 0);
    auto* edit = new ProbeControl(bar, 0, RECT{10, 10, 60, 30});
    edit->SetFocusable(true);
    auto* other = IMDialog::AddPanel(root.dialog.get(), 400, 100, 200, 50, 0);
    root.Idle();

    std::vector<std::string> order;
    root.dialog->ConnectKeyDown([&](const IMKeyboardEvent&) -> long {
        order.push_back("window");
        return 0;
    });
    bar->ConnectKeyDown([&](const IMKeyboardEvent&) -> long {
        order.push_back("bar");
        return 0;
    });
    edit->ConnectKeyDown([&](const IMKeyboardEvent&) -> long {
        order.push_back("edit");
        return 0;
    });

    root.Move(120, 115);
    for (const UINT press : {WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}) {
        root.Button(press, 0, 120, 115);
        EXPECT_FALSE(edit->IsFocused()) << "only a left press moves the focus, not " << press;
    }
    root.Button(WM_LBUTTONDOWN, MK_LBUTTON, 120, 115);
    EXPECT_TRUE(edit->IsFocused());
    EXPECT_TRUE(bar->IsFocused());
    EXPECT_TRUE(root.dialog->IsFocused());
    root.dialog->OnKey(IMKeyboardEvent(root.dialog.get(), WM_KEYDOWN, 'A', 0));
    EXPECT_EQ(order, (std::vector<std::string>{"window", "bar", "edit"}));

    root.Move(450, 110);
    root.Button(WM_LBUTTONDOWN, MK_LBUTTON, 450, 110);
    EXPECT_TRUE(other->IsFocused());
    EXPECT_FALSE(bar->IsFocused());
    EXPECT_FALSE(edit->IsFocused()) << "a dialog that loses the focus takes it from its children";
}

TEST(Dialog, DirtyFlagsClearDownTheTreeButTrueStaysLocal)
{
    Root root;
    auto* panel = IMDialog::AddPanel(root.dialog.get(), 0, 0, 100, 100, 0);
    auto* child = new ProbeControl(panel, 0, RECT{0, 0, 5, 5});
    root.Idle();
    root.dialog->SetDirty(false);
    EXPECT_FALSE(root.dialog->IsDirty());
    child->SetRect(RECT{1, 1, 6, 6});
    EXPECT_TRUE(root.dialog->IsDirty());
    root.dialog->SetDirty(false);
    EXPECT_FALSE(child->IsDirty());
    std::vector<Emission> log;
    child->RecordAll(log);
    child->SetRect(RECT{1, 1, 6, 6});
    EXPECT_TRUE(log.empty()) << "the same rectangle changes nothing";
}
