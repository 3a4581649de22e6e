// The Save As panel: its place, the name filled by the opener with the caret after it, typing once it has the focus,
// Save handing the name to the opener's command before the dialog closes, Close closing with nothing else, and the
// reason of a failed save standing whole between the name and the buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <boost/bind/bind.hpp>

#include "dialogs/DialogsFixture.h"
#include "framework/controls/IMButtonBase.h"
#include "framework/dialogs/IMSaveAsDialog.h"
#include "framework/edit/IMEditBar.h"
#include "framework/workbook/safety/SaveFailure.h"
#include "framework/workbook/safety/SaveReason.h"
#include "platform/text/Utf8.h"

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

// Whether the panel shows the text whole, as its label lays it out in the real font and clips it: every glyph inside
// the label, the label inside the room between the name's bar and the buttons, in at most that many lines.
::testing::AssertionResult StandsWhole(IMSaveAsDialog* dialog, const std::wstring& text, std::size_t maxLines)
{
    IMStaticPictureBase<IMTextView>* label = dialog->GetMessageLabel();
    if (label == nullptr || label->IsHidden()) return ::testing::AssertionFailure() << "no message is shown";
    if (dialog->GetMessage() != text) {
        return ::testing::AssertionFailure() << "shown as \"" << platform::ToUtf8(dialog->GetMessage()) << "\"";
    }
    const RECT r = label->GetRect();
    const RECT bar = dialog->GetEditBar()->GetRect();
    const LONG buttons = std::min(dialog->GetOkButton()->GetRect().top, dialog->GetCloseButton()->GetRect().top);
    if (r.left < bar.left || r.right > bar.right || r.top < bar.bottom || r.bottom > buttons) {
        return ::testing::AssertionFailure() << "the label at (" << r.left << ", " << r.top << ")-(" << r.right << ", "
                                             << r.bottom << ") leaves the room from (" << bar.left << ", "
                                             << bar.bottom << ") to (" << bar.right << ", " << buttons << ")";
    }
    std::set<LONG> lineTops;
    for (const IMGlyph* glyph : label->m_glyphs) {
        const RECT g = glyph->m_placement;
        if (g.left < 0 || g.top < 0 || g.right > r.right - r.left || g.bottom > r.bottom - r.top) {
            return ::testing::AssertionFailure()
                   << "'" << platform::ToUtf8(std::wstring(1, glyph->m_character)) << "' at (" << g.left << ", "
                   << g.top << ")-(" << g.right << ", " << g.bottom << ") is cut off by the label's "
                   << r.right - r.left << " x " << r.bottom - r.top;
        }
        lineTops.insert(g.top);
    }
    if (lineTops.size() > maxLines) {
        return ::testing::AssertionFailure() << lineTops.size() << " lines, " << maxLines << " at most";
    }
    return ::testing::AssertionSuccess();
}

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

// Every reason a failed save can give: each error number of the system (the table's, on one line, and the others in
// the system's own words, the longest of them on two), each refusal of the workbook, and failures the workbook
// describes itself, as the finish screen's Save As puts them into the panel.
TEST_F(SaveAs, EveryReasonForAFailedSaveStandsWholeBetweenTheNameAndTheButtons)
{
    struct Case {
        std::string name;
        std::wstring message;
    };
    std::vector<Case> cases;
    const auto add = [&](const std::string& name, const std::exception& failure) {
        cases.push_back({name, workbook::NotSavedMessage(failure)});
    };
    for (int error = 1; error <= 133; ++error) {
        add("error " + std::to_string(error), std::system_error(error, std::generic_category(), "Cannot write \"x\""));
    }
    for (int refusal = 1; refusal <= 8; ++refusal) {
        add("refusal " + std::to_string(refusal),
            std::system_error(refusal, workbook::RefusalCategory(), "Cannot save \"x\""));
    }
    add("damaged", std::runtime_error("Cannot save over the damaged \"/home/teacher/.local/share/ZUNT/04829.xls\": "
                                      "expected end of tag 'Worksheet'"));
    add("no file", std::runtime_error("The statistics workbook has no file of its own: save it under another name"));
    add("no module", std::runtime_error("the workbook module is missing: /usr/lib/dotdrawing/im_workbook.so: cannot "
                                        "open shared object file: No such file or directory"));
    add("memory", std::bad_alloc());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + ": " + platform::ToUtf8(c.message));
        dialog->ShowMessage(c.message);
        Settle();
        const bool ownWords = c.message.find(L"ошибка системы (") != std::wstring::npos ||
                              c.message.find(L"ошибка (") != std::wstring::npos;
        EXPECT_TRUE(StandsWhole(dialog, c.message, ownWords ? 2 : 1));
    }
    // Not a failure: a file of that name exists, and a second Save replaces it.
    dialog->ShowMessage(workbook::ReplaceMessage());
    Settle();
    EXPECT_TRUE(StandsWhole(dialog, workbook::ReplaceMessage(), 2));
}

TEST_F(SaveAs, AMessageTooLongForTwoLinesEndsInAnEllipsisAndAShortOneTakesOneLineAgain)
{
    std::wstring longText = L"Не сохранено: ошибка (";
    for (int i = 0; i < 12; ++i) longText += L"слово за словом ";
    longText += L"конец)";
    dialog->ShowMessage(longText);
    Settle();
    const std::wstring shown = dialog->GetMessage();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.back(), L'\u2026');
    const std::wstring kept = shown.substr(0, shown.size() - 1);
    EXPECT_EQ(longText.substr(0, kept.size()), kept) << "the start is kept";
    EXPECT_GT(kept.size(), longText.size() / 3) << "two lines are used";
    EXPECT_TRUE(StandsWhole(dialog, shown, 2));

    dialog->ShowMessage(L"Не сохранено: нет доступа");
    Settle();
    EXPECT_TRUE(StandsWhole(dialog, L"Не сохранено: нет доступа", 1));

    dialog->ShowMessage(L"");
    Settle();
    EXPECT_TRUE(dialog->GetMessageLabel()->IsHidden());
}
