// The printer panel: its place, the local printers with the default one selected, no print server giving an empty
// list without a crash, Print handing the device context to the opener's command before the dialog closes, and
// Close closing with nothing else.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>

#include "dialogs/DialogsFixture.h"
#include "framework/controls/IMButtonBase.h"
#include "framework/dialogs/IMSelectPrinterDialog.h"
#include "framework/list/IMList.h"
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

    // One more queue on the private server, printing nowhere.
    static ::testing::AssertionResult AddQueue(const std::string& name)
    {
        std::string output;
        if (wbtest::Run({"lpadmin", "-p", name, "-E", "-v", "file:///dev/null", "-m",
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
};

}  // namespace

TEST_F(PrinterDialog, WithoutAPrintServerTheListIsEmptyAndPrintHandsBackNothing)
{
    wbtest::TempDir dir;
    wbtest::UseNoCupsServer(dir);
    Open();
    EXPECT_TRUE(dialog->GetRect() == (RECT{220, 125, 580, 375}));
    EXPECT_TRUE(dialog->GetList()->GetRect() == (RECT{30, 58, 330, 158}));
    EXPECT_TRUE(dialog->GetList()->GetItems().empty());
    EXPECT_EQ(dialog->GetList()->GetSelected(), nullptr);
    EXPECT_EQ(dialog->CreatePrinterDC(), nullptr);
    EXPECT_EQ(RowFieldPixel(), 0xFFFFFFu);

    ClickOn(dialog->GetOkButton());
    EXPECT_EQ(calls, (std::vector<std::string>{"print:null", "closed"}));
    EXPECT_FALSE(OnWindow(dialog));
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
    ASSERT_EQ(wbtest::Run({"lpadmin", "-d", name}, {}, &output), 0) << output;
    Open();
    const IMList::Item* selected = dialog->GetList()->GetSelected();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetText(), std::wstring(name.begin(), name.end()));
}
