// The printer panel: its place, the local printers with the default one selected, no print server giving an empty
// list without a crash, Print handing the device context to the opener's command before the dialog closes, and
// Close closing with nothing else.
#include <gtest/gtest.h>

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
    Open();
    const auto& items = dialog->GetList()->GetItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetText(), L"WorkbookPDF");
    EXPECT_EQ(dialog->GetList()->GetSelected(), items[0]);
    EXPECT_FALSE(dialog->GetList()->GetSelectionBar()->IsHidden());

    ClickOn(dialog->GetOkButton());
    EXPECT_EQ(calls, (std::vector<std::string>{"print:dc", "closed"}));
    EXPECT_FALSE(OnWindow(dialog));
}
