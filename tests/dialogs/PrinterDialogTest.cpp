// The printer panel: its place, the local printers with the default one selected, no printer (no print server, or
// one without queues) said in the list's place with Print greyed, Print handing the device context to the opener's
// command before the dialog closes, a printout that cannot be made keeping the panel open with the reason and
// telling the terminal, and Close closing with nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>
#include <fontconfig/fontconfig.h>

#include "dialogs/DialogsFixture.h"
#include "framework/controls/IMButtonBase.h"
#include "framework/dialogs/IMSelectPrinterDialog.h"
#include "framework/list/IMList.h"
#include "platform/gdi/FaceMatch.h"
#include "platform/print/PrinterDC.h"
#include "platform/win/Kernel.h"
#include "support/CapturedStderr.h"
#include "workbook/WorkbookSupport.h"

using namespace dialogs_testing;

namespace {

class PrinterDialog : public DialogsFixture {
protected:
    void Open()
    {
        dialog = new IMSelectPrinterDialog(window);
        dialog->ConnectOk([this](const IMMouseEvent&) {
            HDC dc = dialog->CreatePrinterDC();
            calls.push_back(dc != nullptr ? "print:dc" : "print:null");
            if (dc != nullptr) DeleteDC(dc);
            return 0L;
        });
        dialog->ConnectOk(boost::bind(&IMControl::Close, dialog));
        dialog->ConnectClose([this](const IMEvent&) {
            calls.push_back("closed");
            return 0L;
        });
        Settle();
    }

    // Wired as the program wires it: Print prints one line through the chosen printer's context and deletes it.
    void OpenPrinting()
    {
        dialog = new IMSelectPrinterDialog(window);
        dialog->ConnectOk(boost::bind(&IMSelectPrinterDialog::PrintSelected, dialog, PrintCommand([this](HDC dc) {
                                          calls.push_back("print");
                                          if (beforeTheDocument) beforeTheDocument();
                                          DOCINFOW info{sizeof(DOCINFOW), L"Print1: Printing", nullptr, nullptr, 0};
                                          StartDocW(dc, &info);
                                          StartPage(dc);
                                          TextOutW(dc, 10, 10, L"Маша", 4);
                                          EndPage(dc);
                                          EndDoc(dc);
                                          DeleteDC(dc);
                                          return 0L;
                                      })));
        dialog->ConnectClose([this](const IMEvent&) {
            calls.push_back("closed");
            return 0L;
        });
        Settle();
    }

    // One more queue on the private server, printing nowhere.
    static ::testing::AssertionResult AddQueue(const std::string& name)
    {
        std::string output;
        if (wbtest::Run({wbtest::CupsAdmin("lpadmin"), "-p", name, "-E", "-v", "file:///dev/null", "-m",
                         "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd"},
                        {}, &output) == 0) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << output;
    }
    // A point of the list's white field right of the first row's text, on screen.
    std::uint32_t RowFieldPixel()
    {
        const int rowMiddle = dialog->GetList()->GetItems().empty() ? 8 : dialog->GetList()->GetItems()[0]->GetHeight() / 2;
        return backend->PixelAt(220 + 30 + 1 + 250, 125 + 58 + 1 + rowMiddle) & 0xFFFFFF;
    }

    IMSelectPrinterDialog* dialog = nullptr;
    std::vector<std::string> calls;
    std::function<void()> beforeTheDocument;  // in the print command, once it has the printer's context
};

// While alive, fontconfig knows one font alone, a copy of the printer's face, which Remove() takes away again as
// an upgrade of the fonts can between the choice of a printer and its printout.
class FontThatGoes {
public:
    FontThatGoes() : m_previous(FcConfigReference(nullptr))
    {
        const platform::MatchedFace face = platform::MatchFace(platform::PrinterDC::kFontFace, false, false);
        m_copy = m_dir / "face.ttf";
        std::filesystem::copy_file(face.file, m_copy);
        FcConfig* config = FcConfigCreate();
        FcConfigBuildFonts(config);
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(m_copy.c_str()));
        FcConfigSetCurrent(config);
        FcConfigDestroy(config);  // the current configuration holds it
    }
    ~FontThatGoes()
    {
        FcConfigSetCurrent(m_previous);
        FcConfigDestroy(m_previous);
    }
    FontThatGoes(const FontThatGoes&) = delete;
    FontThatGoes& operator=(const FontThatGoes&) = delete;
    void Remove() { std::filesystem::remove(m_copy); }

private:
    FcConfig* m_previous;
    wbtest::TempDir m_dir;
    std::filesystem::path m_copy;
};

}  // namespace

TEST_F(PrinterDialog, WithNoPrinterTheListSaysSoAndPrintIsGreyed)
{
    struct Case {
        const char* name;
        bool server;
        const wchar_t* said;
    };
    const Case cases[] = {
        {"no print server", false, L"Нет ни одного принтера: служба печати не отвечает"},
        {"a server without queues", true, L"Нет ни одного принтера"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wbtest::TempDir dir;
        std::optional<wbtest::PrivateCupsd> cupsd;
        if (c.server) {
            cupsd.emplace();
            ASSERT_TRUE(cupsd->Started()) << cupsd->Failure();
            std::string output;
            ASSERT_EQ(wbtest::Run({wbtest::CupsAdmin("lpadmin"), "-x", wbtest::PrivateCupsd::kQueue}, {}, &output), 0)
                << output;
        } else {
            wbtest::UseNoCupsServer(dir);
        }
        calls.clear();
        OpenPrinting();
        EXPECT_TRUE(dialog->GetRect() == (RECT{220, 125, 580, 375}));
        EXPECT_TRUE(dialog->GetList()->GetRect() == (RECT{30, 58, 330, 158}));
        EXPECT_TRUE(dialog->GetList()->GetItems().empty());
        EXPECT_EQ(dialog->GetList()->GetSelected(), nullptr);
        EXPECT_EQ(dialog->CreatePrinterDC(), nullptr);
        EXPECT_EQ(RowFieldPixel(), 0xFFFFFFu);

        // Said inside the list's frame, in place of the rows.
        IMStaticPictureBase<IMTextView>* note = dialog->GetNoPrinterLabel();
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->GetText(), c.said);
        EXPECT_FALSE(note->IsHidden());
        const RECT n = note->GetRect();
        const RECT list = dialog->GetList()->GetRect();
        EXPECT_TRUE(n.left > list.left && n.top > list.top && n.right < list.right && n.bottom < list.bottom)
            << "(" << n.left << ", " << n.top << ")-(" << n.right << ", " << n.bottom << ")";

        // Print is drawn grey and does nothing.
        EXPECT_FALSE(dialog->GetOkButton()->IsEnabled());
        EXPECT_EQ(dialog->GetOkButton()->GetColor(), 0xFF808080u);
        ClickOn(dialog->GetOkButton());
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(OnWindow(dialog));
        ClickOn(dialog->GetCloseButton());
        EXPECT_FALSE(OnWindow(dialog));
    }
}

// Whatever stands between the chosen printer and its job, the panel stays with the reason and the terminal names
// the queue; a printout that was made closes the panel and says nothing.
TEST_F(PrinterDialog, APrintoutThatCannotBeMadeKeepsThePanelOpenWithTheReason)
{
    if (testing_support::CapturedStderr::DebugOutputShown()) {
        GTEST_SKIP() << "the debug output would hide a notice turned into it";
    }
    const auto run = [](const std::vector<std::string>& argv) {
        std::string output;
        EXPECT_EQ(wbtest::Run(argv, {}, &output), 0) << output;
    };
    const std::string queue = wbtest::PrivateCupsd::kQueue;
    struct Case {
        const char* name;
        std::function<void(wbtest::PrivateCupsd&, IMSelectPrinterDialog*)> inTheWay;  // after the panel opened
        std::vector<std::string> calls;
        std::wstring message;  // empty: printed, and the panel closed
        std::string said;      // the start of what the terminal gets
    };
    const std::string failed = "Printing to \"" + queue + "\" failed: ";
    std::optional<FontThatGoes> font;
    const Case cases[] = {
        {"made", [](auto&, auto*) {}, {"print", "closed"}, L"", ""},
        {"refused", [&](auto&, auto*) { run({wbtest::CupsAdmin("cupsreject"), queue}); }, {"print"},
         L"Не напечатано: принтер не принял задание", failed},
        {"queue gone", [&](auto&, auto*) { run({wbtest::CupsAdmin("lpadmin"), "-x", queue}); }, {},
         L"Не напечатано: этого принтера больше нет", failed + "the print server has no such queue\n"},
        {"server stopped", [](wbtest::PrivateCupsd& cupsd, auto*) { cupsd.Stop(); }, {},
         L"Не напечатано: служба печати не отвечает", failed + "no print server answers\n"},
        {"nothing selected", [](auto&, IMSelectPrinterDialog* d) { d->GetList()->SetSelection(nullptr); }, {},
         L"Не напечатано: не выбран принтер", ""},
        // The pages, not the job: the job is never begun.
        {"font gone before the pages were made",
         [&](auto&, auto*) {
             font.emplace();
             beforeTheDocument = [&] { font->Remove(); };
         },
         {"print"}, L"Не напечатано: страницы не подготовлены", failed + "the pages could not be rendered\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wbtest::PrivateCupsd cupsd;
        ASSERT_TRUE(cupsd.Started()) << cupsd.Failure();
        calls.clear();
        beforeTheDocument = nullptr;
        font.reset();
        OpenPrinting();
        EXPECT_EQ(dialog->GetNoPrinterLabel(), nullptr);
        ASSERT_NE(dialog->GetList()->GetSelected(), nullptr);
        c.inTheWay(cupsd, dialog);
        const testing_support::CapturedStderr terminal;
        ClickOn(dialog->GetOkButton());
        const std::string said = terminal.Text();
        EXPECT_EQ(calls, c.calls);
        if (c.message.empty()) {
            EXPECT_FALSE(OnWindow(dialog));
            EXPECT_EQ(said, "");
            EXPECT_EQ(cupsd.JobTitles(), std::vector<std::string>{"Print1: Printing"});
            continue;
        }
        ASSERT_TRUE(OnWindow(dialog)) << "the panel stays";
        EXPECT_EQ(dialog->GetMessage(), c.message);
        if (c.said.empty()) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
        ClickOn(dialog->GetCloseButton());
        EXPECT_FALSE(OnWindow(dialog));
        EXPECT_TRUE(cupsd.JobTitles().empty()) << "no job";
    }
    font.reset();
}

TEST_F(PrinterDialog, CloseClosesWithoutPrinting)
{
    wbtest::TempDir dir;
    wbtest::UseNoCupsServer(dir);
    Open();
    ClickOn(dialog->GetCloseButton());
    EXPECT_EQ(calls, (std::vector<std::string>{"closed"}));
    EXPECT_FALSE(OnWindow(dialog));
}

TEST_F(PrinterDialog, TheDefaultPrinterIsSelectedAndPrintHandsBackItsContext)
{
    wbtest::PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.Started()) << cupsd.Failure();
    // A second queue that is not the default and comes first in the server's order.
    ASSERT_TRUE(AddQueue("Another"));
    Open();
    const auto& items = dialog->GetList()->GetItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->GetText(), L"Another");
    EXPECT_EQ(items[1]->GetText(), L"WorkbookPDF");
    EXPECT_EQ(dialog->GetList()->GetSelected(), items[1]);
    EXPECT_FALSE(dialog->GetList()->GetSelectionBar()->IsHidden());

    // The translucent bar moves to the clicked row and tints its white field blue.
    EXPECT_EQ(RowFieldPixel(), 0xFFFFFFu);
    ClickOn(items[0]);
    EXPECT_EQ(dialog->GetList()->GetSelected(), items[0]);
    EXPECT_EQ(RowFieldPixel(), 0xE3ECFFu);

    ClickOn(dialog->GetOkButton());
    EXPECT_EQ(calls, (std::vector<std::string>{"print:dc", "closed"}));
    EXPECT_FALSE(OnWindow(dialog));
}

TEST_F(PrinterDialog, ADefaultPrinterWithALongNameIsStillSelected)
{
    wbtest::PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.Started()) << cupsd.Failure();
    const std::string name = "Printer_in_the_staff_room_on_the_second_floor_next_to_the_library_of_the_school_B";
    ASSERT_GT(name.size(), 79u);
    ASSERT_TRUE(AddQueue(name));
    std::string output;
    ASSERT_EQ(wbtest::Run({wbtest::CupsAdmin("lpadmin"), "-d", name}, {}, &output), 0) << output;
    Open();
    const IMList::Item* selected = dialog->GetList()->GetSelected();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetText(), std::wstring(name.begin(), name.end()));
}
