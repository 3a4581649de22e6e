// The text edit: typing, deleting and moving the caret with keys, control codes refused, the caret's size, place
// and blinking, and what is left behind when an edit closes.
#include <gtest/gtest.h>

#include <utility>

#include "EditFixture.h"
#include "framework/render/IMResourceManager.h"

using namespace edit_testing;

namespace {

class TextEdit : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        bar = MakeBar(100, 100);
        edit = bar->GetEdit();
        caret = edit->GetCaret();
        Click(300, 110);
        ASSERT_TRUE(edit->IsFocused());
    }
    // The caret's rectangle relative to the edit's top-left corner.
    RECT CaretInEdit() const
    {
        const RECT c = caret->GetRect();
        const RECT e = edit->GetRect();
        return RECT{c.left - e.left, c.top - e.top, c.right - e.left, c.bottom - e.top};
    }

    IMEditBar* bar = nullptr;
    IMTextEdit* edit = nullptr;
    IMStaticPictureBase<IMTextureView>* caret = nullptr;
};

}  // namespace

TEST_F(TextEdit, TypingDeletingAndMovingTheCaret)
{
    Type(U"A");
    Type(U"b");
    EXPECT_EQ(edit->GetText(), L"Ab");
    EXPECT_EQ(edit->GetCaretPos(), 2);
    EXPECT_EQ(CaretInEdit().left, edit->GetCharRect(1).right);
    Key(VK_LEFT);
    Key(VK_LEFT);
    EXPECT_EQ(edit->GetCaretPos(), 0);
    Key(VK_LEFT);  // held at the start
    EXPECT_EQ(edit->GetCaretPos(), 0);
    Key(VK_DELETE);
    EXPECT_EQ(edit->GetText(), L"b");
    EXPECT_EQ(edit->GetCaretPos(), 0);
    EXPECT_EQ(CaretInEdit().left, 0);
    Key(VK_BACK);  // nothing before the caret
    EXPECT_EQ(edit->GetText(), L"b");
    Key(VK_RIGHT);
    Key(VK_RIGHT);  // held at the end
    EXPECT_EQ(edit->GetCaretPos(), 1);
    Key(VK_DELETE);  // nothing after the caret
    EXPECT_EQ(edit->GetText(), L"b");
    Key(VK_UP);
    Key(VK_DOWN);
    EXPECT_EQ(edit->GetCaretPos(), 1);
    Key(VK_BACK);
    EXPECT_EQ(edit->GetText(), L"");
    EXPECT_EQ(edit->GetCaretPos(), 0);
}

TEST_F(TextEdit, CyrillicTextIsInsertedAtTheCaret)
{
    Type(U"Иванов");
    for (int i = 0; i < 6; ++i) Key(VK_LEFT);
    Type(U"Петя ");
    EXPECT_EQ(bar->GetText(), L"Петя Иванов");
    EXPECT_EQ(edit->GetCaretPos(), 5);
    EXPECT_EQ(CaretInEdit().left, edit->GetCharRect(4).right);
}

TEST_F(TextEdit, ControlCodesNeverBecomeText)
{
    Type(U"Ab");
    Key(VK_LEFT);
    // Tab, Enter and Esc through the keyboard; the others as character messages, as a keyboard with Ctrl gives them.
    Key(VK_TAB);
    Key(VK_RETURN);
    Key(VK_ESCAPE);
    for (WPARAM code : {0x00, 0x01, 0x07, 0x0A, 0x0B, 0x0C, 0x0E, 0x1A, 0x1C, 0x1F, 0x7F}) {
        Char(code);
        EXPECT_EQ(edit->GetText(), L"Ab") << "code " << code;
        EXPECT_EQ(edit->GetCaretPos(), 1) << "code " << code;
    }
    Char(0x20);
    Char(0x7E);
    Char(0xA0);
    EXPECT_EQ(edit->GetText(), std::wstring(L"A ~\u00A0b"));
}

TEST_F(TextEdit, CaretIsAsTallAsTheGlyphBeforeIt)
{
    // Empty: a space of the edit's style, at the edit's top-left corner.
    IMResourceManager* rm = IMResourceManager::s_instance;
    const wchar_t space = L' ';
    const int spaceTexture = rm->CreateGlyphTexture(L"probe space", &space, edit->m_color, edit->m_height,
                                                    edit->m_face, false, false, false, edit->m_backColor);
    const int spaceHeight = rm->GetTextureHeight(spaceTexture);
    rm->Release(spaceTexture);
    EXPECT_GT(spaceHeight, 10);
    EXPECT_TRUE(CaretInEdit() == (RECT{0, 0, 1, spaceHeight}));

    Type(U"W");
    Key(VK_LEFT);
    const RECT w = edit->GetCharRect(0);
    EXPECT_TRUE(CaretInEdit() == (RECT{0, 0, 1, w.bottom - w.top}));

    // A caller that leaves the caret beyond the text gets a caret of no height until the next move.
    Key(VK_RIGHT);
    Type(U"x");
    edit->SetText(L"W");
    EXPECT_EQ(edit->GetCaretPos(), 2);
    EXPECT_TRUE(CaretInEdit() == (RECT{0, 0, 1, 0}));
    Key(VK_LEFT);
    EXPECT_EQ(edit->GetCaretPos(), 1);
    EXPECT_TRUE(CaretInEdit() == (RECT{w.right, 0, w.right + 1, w.bottom - w.top}));
}

TEST_F(TextEdit, CaretBlinksOnTheWindowsClockOnlyWhileFocused)
{
    EXPECT_FALSE(caret->IsHidden());
    // Milliseconds to wait, then whether the caret is hidden.
    const std::pair<int, bool> steps[] = {{500, true}, {499, true}, {1, false}, {500, true}};
    for (const auto& [millis, hidden] : steps) {
        Advance(millis);
        Settle();
        EXPECT_EQ(caret->IsHidden(), hidden) << "after " << millis << " ms more";
    }
    // An arrow shows the caret at once, whatever the phase.
    Key(VK_RIGHT);
    EXPECT_FALSE(caret->IsHidden());

    // Another entry takes the focus: the caret goes and stays gone.
    MakeBar(100, 400);
    Click(300, 410);
    EXPECT_FALSE(edit->IsFocused());
    EXPECT_TRUE(caret->IsHidden());
    for (int i = 0; i < 4; ++i) {
        Advance(500);
        Settle();
        EXPECT_TRUE(caret->IsHidden());
    }
}

TEST_F(TextEdit, ClosingTheEditTakesItsTimerAndCaretAlong)
{
    const std::size_t timers = window->TimerCount();
    const unsigned blink = edit->GetBlinkTimer();
    ASSERT_NE(blink, 0u);
    edit->Close();
    Settle();
    EXPECT_EQ(window->TimerCount(), timers - 1);
    // The caret left the bar with the edit: no black line stays where the edit was.
    for (const auto& [layer, children] : bar->GetLayers()) {
        for (IMControl* child : children) EXPECT_NE(child, static_cast<IMControl*>(caret));
    }
    Advance(1000);
    Settle();
    Type(U"x");  // reaches nobody
}
