// The list: its frame laid out on the list's rectangle, rows stacked from the top, selection by a click of any
// button on a row's text, the scroll bar that appears when the rows outgrow the frame, and closing with the list.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/DialogsFixture.h"
#include "framework/list/IMList.h"
#include "framework/scroll/IMScroll.h"

using namespace dialogs_testing;

namespace {

// A list of 300 x 100 at (100, 100): inner area 298 x 98.
class List : public DialogsFixture {
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        list = new IMList(window);
        list->SetPosition(100, 100);
        list->SetSize(300, 100);
        Settle();
    }
    void AddRows(int count)
    {
        for (int i = 0; i < count; ++i) list->AddItem(L"Printer " + std::to_wstring(i));
        Settle();
    }
    RECT Rect(IMControl* c) const { return c->GetRect(); }

    IMList* list = nullptr;
};

}  // namespace

TEST_F(List, FrameLiesOnTheListAndRowsStackFromTheTop)
{
    AddRows(3);
    EXPECT_TRUE(Rect(list->GetFramePanel()) == (RECT{100, 100, 400, 200}));
    EXPECT_TRUE(Rect(list->GetItemPanel()) == (RECT{1, 1, 299, 99}));
    EXPECT_TRUE(list->GetScroll()->IsHidden());
    int y = 0;
    for (IMList::Item* item : list->GetItems()) {
        const RECT r = item->GetRect();
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, y);
        EXPECT_GT(r.bottom, r.top);
        EXPECT_EQ(item->GetText().substr(0, 8), L"Printer ");
        y = r.bottom;
    }
    EXPECT_EQ(list->GetSelected(), nullptr);
    EXPECT_TRUE(list->GetSelectionBar()->IsHidden());
}

TEST_F(List, AClickOfAnyButtonOnARowsTextSelectsIt)
{
    AddRows(3);
    IMList::Item* second = list->GetItems()[1];
    ClickOn(second);
    ASSERT_EQ(list->GetSelected(), second);
    EXPECT_FALSE(list->GetSelectionBar()->IsHidden());
    const RECT row = second->GetRect();
    EXPECT_TRUE(Rect(list->GetSelectionBar()) == (RECT{0, row.top, 298, row.bottom + 1}));

    ClickOn(list->GetItems()[0], platform::MouseButton::Right);
    EXPECT_EQ(list->GetSelected(), list->GetItems()[0]);
    ClickOn(list->GetItems()[2], platform::MouseButton::Middle);
    EXPECT_EQ(list->GetSelected(), list->GetItems()[2]);

    // Right of the text lies only the translucent bar or the white field: nothing is selected there.
    const RECT first = list->GetItems()[0]->GetRect();
    Click(100 + 1 + 290, 100 + 1 + (first.top + first.bottom) / 2);
    EXPECT_EQ(list->GetSelected(), list->GetItems()[2]);

    list->SetSelection(nullptr);
    EXPECT_TRUE(list->GetSelectionBar()->IsHidden());
}

TEST_F(List, ShortListsHaveNoScrollBar)
{
    AddRows(2);
    EXPECT_TRUE(list->GetScroll()->IsHidden());
    EXPECT_EQ(list->GetItemPanel()->GetWidth(), 298);
}

TEST_F(List, RowsBelowTheFrameAreReachedByScrolling)
{
    AddRows(12);
    IMScroll* scroll = list->GetScroll();
    const int rowHeight = list->GetItems()[0]->GetHeight();
    ASSERT_GT(12 * rowHeight, 98);
    ASSERT_FALSE(scroll->IsHidden());
    EXPECT_TRUE(Rect(scroll) == (RECT{283, 1, 299, 99}));
    EXPECT_TRUE(Rect(list->GetItemPanel()) == (RECT{1, 1, 283, 99}));
    EXPECT_EQ(scroll->GetMax(), 12 * rowHeight);
    EXPECT_EQ(scroll->GetPage(), 98);

    // The last row starts below the inner area, where the item panel cuts it off.
    IMList::Item* last = list->GetItems()[11];
    EXPECT_GE(last->GetRect().top, 98);

    // Scrolled to the end, the last row touches the bottom of the inner area and takes clicks.
    scroll->SetPosition(1000);
    Settle();
    EXPECT_EQ(scroll->GetPosition(), 12 * rowHeight - 98);
    EXPECT_EQ(last->GetRect().bottom, 98);
    EXPECT_EQ(list->GetItems()[0]->GetRect().top, -(12 * rowHeight - 98));
    ClickOn(last);
    ASSERT_EQ(list->GetSelected(), last);
    EXPECT_EQ(Rect(list->GetSelectionBar()).top, last->GetRect().top);
    EXPECT_EQ(Rect(list->GetSelectionBar()).right, 282);

    // Scrolling back keeps the bar on its row.
    scroll->SetPosition(0);
    Settle();
    EXPECT_EQ(Rect(list->GetSelectionBar()).top, 11 * rowHeight);
}

TEST_F(List, TheDownButtonScrollsByMouse)
{
    AddRows(12);
    IMScroll* scroll = list->GetScroll();
    const POINT down = CentreOnScreen(scroll->GetDownButton());
    backend->MouseMove(down.x, down.y);
    Settle();
    backend->ButtonDown(platform::MouseButton::Left, down.x, down.y);
    Settle();
    backend->ButtonUp(platform::MouseButton::Left, down.x, down.y);
    Settle();
    EXPECT_GT(scroll->GetPosition(), 0);
    EXPECT_EQ(list->GetItems()[0]->GetRect().top, -scroll->GetPosition());
}

TEST_F(List, ClosingTheListTakesItsRowsOffTheScreen)
{
    AddRows(2);
    IMDialogBase<IMEmptyView>* panel = list->GetFramePanel();
    ASSERT_TRUE(OnWindow(panel));
    list->Close();
    Settle();
    EXPECT_FALSE(OnWindow(list));
    EXPECT_FALSE(OnWindow(panel));
}
