// The edit bar: its frame and entry laid out from the rectangle, the text kept in view around the caret, and the
// focus passed between two bars by clicks.
#include <gtest/gtest.h>

#include "EditFixture.h"

using namespace edit_testing;

namespace {

class EditBar : public EditFixture {};

bool Same(const RECT& a, const RECT& b)
{
    return a == b;
}

}  // namespace

TEST_F(EditBar, FrameBackgroundAndEntryFollowTheRectangle)
{
    IMEditBar* bar = MakeBar(140, 300);
    const auto& f = bar->GetFrame();
    const RECT expected[8] = {{0, 0, 1, 1},     {519, 0, 520, 1},  {0, 19, 1, 20},  {519, 19, 520, 20},
                              {0, 1, 1, 19},    {1, 0, 519, 1},    {519, 1, 520, 19}, {1, 19, 519, 20}};
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(Same(f[i]->GetRect(), expected[i])) << "piece " << i;
    EXPECT_TRUE(Same(bar->GetBackground()->GetRect(), RECT{1, 1, 519, 19}));
    EXPECT_TRUE(Same(bar->GetEdit()->GetRect(), RECT{3, 2, 519, 19}));
    EXPECT_EQ(bar->GetEdit()->m_color, 0xFF000000u);

    // Resizing through the view lays the pieces out again.
    bar->SetSize(200, 30);
    EXPECT_TRUE(Same(f[3]->GetRect(), RECT{199, 29, 200, 30}));
    EXPECT_TRUE(Same(bar->GetEdit()->GetRect(), RECT{3, 2, 199, 29}));

    // Drawn: black frame, white inside.
    bar->SetSize(520, 20);
    window->SetDirty(true);
    Settle();
    EXPECT_EQ(backend->PixelAt(140, 300) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(backend->PixelAt(400, 300) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(backend->PixelAt(659, 310) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(backend->PixelAt(600, 316) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(EditBar, TextScrollsToKeepTheCaretInside)
{
    IMEditBar* bar = MakeBar(140, 300);
    IMTextEdit* edit = bar->GetEdit();
    Click(300, 310);
    Type(std::u32string(60, U'Ж'));
    const RECT caret = edit->GetCaret()->GetRect();
    EXPECT_EQ(caret.right, 517);
    EXPECT_LT(edit->GetRect().left, 3);
    EXPECT_EQ(edit->GetCaretPos(), 60);
    // The caret stands after the last glyph wherever the text was moved to.
    EXPECT_EQ(caret.left, edit->GetRect().left + edit->GetCharRect(59).right);

    for (int i = 0; i < 60; ++i) {
        Key(VK_LEFT);
        EXPECT_GE(edit->GetCaret()->GetRect().left, 0) << "after " << i + 1 << " steps left";
    }
    EXPECT_EQ(edit->GetCaretPos(), 0);
    EXPECT_EQ(edit->GetCaret()->GetRect().left, 2);
    // The bar's source rectangle follows the text's extent.
    const RECT text = edit->GetSourceRect();
    EXPECT_TRUE(Same(bar->GetSourceRect(), RECT{text.left, text.top, text.right + 6, text.bottom + 2}));
}

TEST_F(EditBar, ClicksMoveTheFocusAndTheKeysBetweenTwoBars)
{
    IMEditBar* first = MakeBar(100, 100);
    IMEditBar* second = MakeBar(100, 200);
    Click(200, 110);
    Type(U"Аня");
    Click(200, 210);
    EXPECT_FALSE(first->GetEdit()->IsFocused());
    EXPECT_TRUE(first->GetEdit()->GetCaret()->IsHidden());
    EXPECT_TRUE(second->GetEdit()->IsFocused());
    EXPECT_FALSE(second->GetEdit()->GetCaret()->IsHidden());
    Type(U"Bob");
    Key(VK_BACK);
    Click(200, 110);
    Type(U"!");
    EXPECT_EQ(first->GetText(), L"Аня!");
    EXPECT_EQ(second->GetText(), L"Bo");
    EXPECT_TRUE(second->GetEdit()->GetCaret()->IsHidden());

    // Only the focused bar's caret blinks.
    Advance(500);
    Settle();
    EXPECT_TRUE(first->GetEdit()->GetCaret()->IsHidden());
    EXPECT_TRUE(second->GetEdit()->GetCaret()->IsHidden());
    Advance(500);
    Settle();
    EXPECT_FALSE(first->GetEdit()->GetCaret()->IsHidden());
    EXPECT_TRUE(second->GetEdit()->GetCaret()->IsHidden());
}

TEST_F(EditBar, ClosingABarRemovesItsBlinkTimer)
{
    const std::size_t timers = window->TimerCount();
    IMEditBar* bar = MakeBar(100, 100);
    EXPECT_EQ(window->TimerCount(), timers + 1);
    Click(200, 110);
    bar->Close();
    Settle();
    EXPECT_EQ(window->TimerCount(), timers);
    Advance(1000);
    Settle();
}
