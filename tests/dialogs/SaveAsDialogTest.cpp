// The Save As panel: its place, the name filled by the opener with the caret after it, typing once it has the focus,
// Save handing the name to the opener's command before the dialog closes, and Close closing with nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/bind/bind.hpp>

#include "dialogs/DialogsFixture.h"
#include "framework/controls/IMButtonBase.h"
#include "framework/dialogs/IMSaveAsDialog.h"
#include "framework/edit/IMEditBar.h"

using namespace dialogs_testing;

namespace {

class SaveAs : public DialogsFixture {
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        dialog = new IMSaveAsDialog(window);
        // The opener's wiring: its command reads the name, then the dialog closes.
        dialog->ConnectOk([this](const IMMouseEvent&) {
            calls.push_back(L"save:" + dialog->GetFileName());
            return 0L;
        });
        dialog->ConnectOk(boost::bind(&IMControl::Close, dialog));
        dialog->ConnectClose([this](const IMEvent&) {
            calls.push_back(L"closed");
            return 0L;
        });
        Settle();
    }
    void Type(const std::u32string& text)
    {
        backend->Text(text);
        Settle();
    }

    IMSaveAsDialog* dialog = nullptr;
    std::vector<std::wstring> calls;
};

}  // namespace

TEST_F(SaveAs, SitsInTheLowerMiddleWithItsPartsInPlace)
{
    EXPECT_TRUE(dialog->GetRect() == (RECT{220, 225, 580, 375}));
    EXPECT_TRUE(dialog->GetEditBar()->GetRect() == (RECT{30, 28, 330, 48}));
    EXPECT_EQ(dialog->GetOkButton()->GetPosition().x, 30);
    EXPECT_EQ(dialog->GetOkButton()->GetPosition().y, 79);
    EXPECT_EQ(dialog->GetCloseButton()->GetPosition().x, 221);
    EXPECT_EQ(dialog->GetFileName(), L"");
}

TEST_F(SaveAs, TheFocusGoesOnToTheNameAndTypedTextIsHandedBackBySave)
{
    dialog->SetFocus(true);
    Settle();
    EXPECT_TRUE(dialog->GetEditBar()->GetEdit()->IsFocused());
    Type(U"отчёт.xls");
    EXPECT_EQ(dialog->GetFileName(), L"отчёт.xls");

    ClickOn(dialog->GetOkButton());
    EXPECT_EQ(calls, (std::vector<std::wstring>{L"save:отчёт.xls", L"closed"}));
    EXPECT_FALSE(OnWindow(dialog));
}

TEST_F(SaveAs, AClickOnThePanelAlsoFocusesTheName)
{
    Click(220 + 340, 225 + 10);
    EXPECT_TRUE(dialog->GetEditBar()->GetEdit()->IsFocused());
    Type(U"a");
    EXPECT_EQ(dialog->GetFileName(), L"a");
}

TEST_F(SaveAs, AFilledNameEndsWithTheCaretInView)
{
    const std::wstring path = L"/home/pupil/.local/share/ZUNT/a-rather-long-folder-name/and-a-longer-file-name.xls";
    dialog->SetFileName(path);
    dialog->SetFocus(true);
    Settle();
    IMTextEdit* edit = dialog->GetEditBar()->GetEdit();
    EXPECT_EQ(dialog->GetFileName(), path);
    EXPECT_EQ(edit->GetCaretPos(), static_cast<int>(path.size()));
    const RECT caret = edit->GetCaret()->GetRect();
    EXPECT_GE(caret.left, 0);
    EXPECT_LE(caret.right, 300 - 3);

    // Typing goes on after the filled name; Enter does nothing special.
    Type(U"x");
    backend->KeyDown(VK_RETURN);
    backend->KeyUp(VK_RETURN);
    Settle();
    EXPECT_EQ(dialog->GetFileName(), path + L"x");
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(OnWindow(dialog));
}

TEST_F(SaveAs, SaveWithAnEmptyNameHandsBackAnEmptyName)
{
    ClickOn(dialog->GetOkButton());
    EXPECT_EQ(calls, (std::vector<std::wstring>{L"save:", L"closed"}));
}

TEST_F(SaveAs, CloseClosesWithoutHandingBackTheNameOrLeavingATimer)
{
    const std::size_t timersWithDialog = window->TimerCount();
    dialog->SetFileName(L"name.xls");
    ClickOn(dialog->GetCloseButton());
    EXPECT_EQ(calls, (std::vector<std::wstring>{L"closed"}));
    EXPECT_FALSE(OnWindow(dialog));
    EXPECT_EQ(window->TimerCount(), timersWithDialog - 1);  // the caret's blink went with it
    Advance(1000);
    Settle();
}
