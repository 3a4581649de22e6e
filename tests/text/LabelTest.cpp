// Labels in a program window: the factory's size and place, and the text drawn inside the label's rectangle.
#include <gtest/gtest.h>

#include "framework/controls/IMStaticPictureBase.h"
#include "framework/dialogs/IMDialogBase.h"
#include "framework/text/IMTextView.h"
#include "support/WindowFixture.h"

using namespace testing_support;

namespace {

class Label : public WindowFixture {
protected:
    void Frame()
    {
        window->SetDirty(true);
        Settle();
    }
    std::uint32_t Rgb(int x, int y) const { return backend->PixelAt(x, y) & 0x00FFFFFF; }
    // How many pixels of the rectangle have exactly this colour (alpha ignored).
    int Count(const RECT& r, std::uint32_t rgb) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) n += Rgb(x, y) == rgb ? 1 : 0;
        }
        return n;
    }
    int NonBlack(const RECT& r) const
    {
        return (r.right - r.left) * (r.bottom - r.top) - Count(r, 0);
    }
};

}  // namespace

TEST_F(Label, FactoryMakesALabelOfItsTextsSizeAtThePoint)
{
    IMStaticPictureBase<IMTextView>* hello = window->AddLabel(100, 50, L"Hello", 0);
    IMStaticPictureBase<IMTextView>* russian = window->AddLabel(10, 300, L"ЗАДАНИЕ ВЫПОЛНЕНО", 0);
    const RECT h = hello->GetRect();
    EXPECT_EQ(h.left, 100);
    EXPECT_EQ(h.top, 50);
    EXPECT_EQ(h.bottom, 66);
    EXPECT_EQ(h.right - h.left, hello->GetSourceRect().right);
    EXPECT_GT(h.right - h.left, 25);
    EXPECT_EQ(russian->GetText(), L"ЗАДАНИЕ ВЫПОЛНЕНО");
    EXPECT_GT(russian->GetRect().right - russian->GetRect().left, 4 * (h.right - h.left) / 2);
    EXPECT_TRUE(hello->HitTest(100, 50));
    EXPECT_FALSE(hello->HitTest(h.right, 50));
    IMStaticPictureBase<IMTextView>* empty = window->AddLabel(5, 5, L"", 0);
    EXPECT_TRUE(empty->GetRect() == (RECT{5, 5, 5, 5}));
}

TEST_F(Label, TextIsDrawnInsideTheLabelInItsColour)
{
    auto* label = window->AddLabel(200, 100, L"Привет", 0);
    Frame();
    const RECT r = label->GetRect();
    EXPECT_GT(Count(r, 0xFFFFFF), 10) << "white text, fully covered pixels";
    const RECT around{r.left - 20, r.top - 20, r.right + 20, r.bottom + 20};
    EXPECT_EQ(NonBlack(around), NonBlack(r)) << "nothing outside the label";
    EXPECT_EQ(Count(RECT{r.left, r.top, r.right, r.top + 2}, 0), 2 * (r.right - r.left))
        << "the transparent grey cells leave the frame as it was";

    const D3DCOLOR red = 0xFFFF0000;
    const D3DCOLOR blue = 0xFF0000FF;
    label->SetStyle(&red, nullptr, nullptr, nullptr, nullptr, nullptr, &blue);
    Frame();
    EXPECT_GT(Count(r, 0xFF0000) + Count(r, 0x0000FF), (r.right - r.left) * 16 / 2);
    EXPECT_EQ(NonBlack(r), (r.right - r.left) * 16) << "the back colour fills every cell";
    EXPECT_EQ(Count(RECT{r.left, r.top, r.right, r.top + 2}, 0x0000FF), 2 * (r.right - r.left));
    EXPECT_GT(Count(r, 0xFF0000), 10);
    EXPECT_EQ(NonBlack(around), NonBlack(r));
}

TEST_F(Label, StylesChangeWhatIsDrawn)
{
    auto* plain = window->AddLabel(50, 100, L"Hello", 0);
    auto* underlined = window->AddLabel(50, 200, L"Hello", 0);
    auto* bold = window->AddLabel(50, 300, L"Hello", 0);
    const bool on = true;
    underlined->SetStyle(nullptr, &on, nullptr, nullptr, nullptr, nullptr, nullptr);
    bold->SetStyle(nullptr, nullptr, &on, nullptr, nullptr, nullptr, nullptr);
    // A label keeps the size the factory gave it; its text view's bounds follow the style.
    bold->SetRect(RECT{50, 300, 50 + bold->GetSourceRect().right, 316});
    Frame();
    const RECT p = plain->GetRect();
    const int width = p.right - p.left;
    // The bar lies in the cell's bottom row, under every letter.
    EXPECT_EQ(Count(RECT{50, 215, 50 + width, 216}, 0xFFFFFF), width);
    EXPECT_EQ(Count(RECT{50, 115, 50 + width, 116}, 0xFFFFFF), 0);
    EXPECT_GT(bold->GetRect().right - bold->GetRect().left, width);
    EXPECT_GT(NonBlack(bold->GetRect()), NonBlack(p));
}

TEST_F(Label, DrawingIsClippedToTheLabelAndSkipsHiddenLines)
{
    auto* label = window->AddLabel(100, 100, L"", 0);
    label->m_wrap = true;
    label->SetRect(RECT{100, 100, 200, 132});
    std::wstring text;
    for (int i = 0; i < 40; ++i) text += L"слово ";
    label->SetText(text);
    ASSERT_GT(label->m_lineStarts.size(), 10u);
    const int lineGlyphs = label->m_lineStarts[2] - label->m_lineStarts[1];
    Settle();
    const int before = platform::SoftwareDeviceControl::DrawCalls();
    Frame();
    const int drawn = platform::SoftwareDeviceControl::DrawCalls() - before;
    // Two lines are visible; the halving searches may add the line on each side, never the whole text.
    EXPECT_GE(drawn, 2 * lineGlyphs - 2);
    EXPECT_LE(drawn, 5 * lineGlyphs);
    const RECT r = label->GetRect();
    EXPECT_GT(NonBlack(r), 20);
    EXPECT_EQ(NonBlack(RECT{100, 132, 200, 300}), 0) << "lines below the rectangle are clipped";

    label->Hide();
    Frame();
    EXPECT_EQ(NonBlack(r), 0);
}

TEST_F(Label, WrappedTextEndingInALineFeedDrawsEveryGlyph)
{
    auto* label = window->AddLabel(10, 10, L"", 0);
    label->m_wrap = true;
    label->SetRect(RECT{10, 10, 300, 100});
    label->SetText(L"ab\ncd\n");
    ASSERT_EQ(label->m_lineStarts, (std::vector<int>{0, 3, 6})) << "the last line starts after the text";
    EXPECT_EQ(label->GetSourceRect().bottom, 32) << "the empty last line adds nothing";
    Settle();
    const int before = platform::SoftwareDeviceControl::DrawCalls();
    Frame();
    EXPECT_EQ(platform::SoftwareDeviceControl::DrawCalls() - before, 6);
}
