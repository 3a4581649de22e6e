#include "framework/dialogs/IMSelectPrinterDialog.h"

#include <cwchar>
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>

#include "framework/controls/IMButtonBase.h"
#include "framework/dialogs/DialogFrame.h"
#include "framework/list/IMList.h"
#include "platform/print/PrintFailure.h"
#include "platform/print/PrinterDC.h"
#include "platform/text/Utf8.h"
#include "platform/win/Kernel.h"
#include "platform/win/Printing.h"

namespace {

// What the panel says of a printout that was not made, each reason short enough for one line under the list.
std::wstring NotPrinted(platform::PrintProblem problem)
{
    const wchar_t* reason = L"задание не отправлено";
    switch (problem) {
    case platform::PrintProblem::NoServer: reason = L"служба печати не отвечает"; break;
    case platform::PrintProblem::QueueGone: reason = L"этого принтера больше нет"; break;
    case platform::PrintProblem::Refused: reason = L"принтер не принял задание"; break;
    case platform::PrintProblem::NotRendered: reason = L"страницы не подготовлены"; break;
    case platform::PrintProblem::NotSent: break;
    }
    return std::wstring(L"Не напечатано: ") + reason;
}

// The first comma-separated field of the default printer's entry; empty when there is no default printer.
std::wstring DefaultPrinterName()
{
    // Room for the longest queue name the print server allows and its two commas: a cut name would match no
    // printer, or the wrong one.
    constexpr DWORD kEntrySize = 256;
    wchar_t entry[kEntrySize] = {};
    GetProfileStringW(L"windows", L"device", L",,,", entry, kEntrySize);
    wchar_t* state = nullptr;
    const wchar_t* name = std::wcstok(entry, L",", &state);
    return name != nullptr ? std::wstring(name) : std::wstring();
}

}  // namespace

IMSelectPrinterDialog::IMSelectPrinterDialog(IMDialogBase<IMEmptyView>* parent)
    : IMDialogBase<IMEmptyView>(parent, nullptr, 0)
{
    SetRect(RECT{220, 125, 580, 375});
    m_background = im_dialogs::AddBackgroundAndFrame(this);
    AddLabel(30, 38, L"Выберите принтер:", 0)->SetColor(0xFF000000);
    m_list = new IMList(this);
    m_list->SetPosition(30, 58);
    m_list->SetSize(300, 100);
    const bool serverAnswered = FillPrinters();
    m_okButton = AddButton(30, 179, L"PrintButton", L"PrintButton", L"PrintButtonNuv", L"PrintButtonKlick", 0);
    m_closeButton = AddButton(221, 179, L"CloseButton", L"CloseButton", L"CloseButtonNuv", L"CloseButtonKlick", 0);
    m_closeButton->ConnectClick(boost::bind(&IMControl::Close, this));
    if (m_list->GetItems().empty()) SayNoPrinter(serverAnswered);
}

IMSelectPrinterDialog::~IMSelectPrinterDialog() = default;

bool IMSelectPrinterDialog::FillPrinters()
{
    DWORD needed = 0;
    DWORD returned = 0;
    const BOOL listed = EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned);
    if (needed == 0) return listed || GetLastError() != RPC_S_SERVER_UNAVAILABLE;
    // Records hold pointers into the same buffer: keep it aligned for them.
    std::vector<PRINTER_INFO_2W> storage((needed + sizeof(PRINTER_INFO_2W) - 1) / sizeof(PRINTER_INFO_2W));
    auto* buffer = reinterpret_cast<BYTE*>(storage.data());
    returned = 0;
    // The list may change between the two calls: a failed second call, or one that claims more records than the
    // buffer holds, shows nothing rather than reading past it.
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer, needed, &needed, &returned)) {
        return GetLastError() != RPC_S_SERVER_UNAVAILABLE;
    }
    if (static_cast<std::size_t>(returned) * sizeof(PRINTER_INFO_2W) > needed) return true;

    const std::wstring defaultName = DefaultPrinterName();
    for (DWORD i = 0; i < returned; ++i) {
        if (storage[i].pPrinterName == nullptr) continue;
        IMList::Item* item = m_list->AddItem(storage[i].pPrinterName);
        if (!defaultName.empty() && item->GetText() == defaultName) m_list->SetSelection(item);
    }
    return true;
}

void IMSelectPrinterDialog::SayNoPrinter(bool serverAnswered)
{
    // In the list's white field, and Print greyed as the finish screen greys what it cannot do.
    const RECT list = m_list->GetRect();
    im_dialogs::ShowMessage(this, &m_noPrinter, RECT{list.left + 6, list.top + 1, list.right - 6, list.bottom - 1},
                            serverAnswered ? L"Нет ни одного принтера"
                                           : L"Нет ни одного принтера: служба печати не отвечает");
    m_okButton->Disable();
    m_okButton->SetColor(0xFF808080);
    m_okButton->SetDirty(true);
}

void IMSelectPrinterDialog::ShowMessage(const std::wstring& text)
{
    // The room between the list and the buttons, as wide as the list.
    const RECT list = m_list->GetRect();
    im_dialogs::ShowMessage(this, &m_message, RECT{list.left, list.bottom, list.right, m_okButton->GetRect().top},
                            text);
}

std::wstring IMSelectPrinterDialog::GetMessage() const
{
    return m_message != nullptr ? m_message->GetText() : std::wstring();
}

long IMSelectPrinterDialog::PrintSelected(const PrintCommand& print)
{
    const IMList::Item* selected = m_list->GetSelected();
    if (selected == nullptr) {
        ShowMessage(L"Не напечатано: не выбран принтер");
        return 0;
    }
    const std::string queue = platform::ToUtf8(selected->GetText());
    HDC dc = CreatePrinterDC();
    if (dc == nullptr) {
        const platform::PrintFailure failure = platform::ContextFailure(GetLastError());
        platform::TellPrintFailure(queue, failure);
        ShowMessage(NotPrinted(failure.problem));
        return 0;
    }
    // Every context CreateDCW makes is a printer's; its outcome outlives it, for print deletes it.
    const auto outcome = static_cast<platform::PrinterDC*>(dc)->Outcome();
    print(dc);
    if (outcome->sent == 0) {
        // A job that failed was told on the terminal as it failed; a printout that never reached the queue is told
        // here.
        const platform::PrintFailure failure =
            outcome->failure.value_or(platform::PrintFailure(platform::PrintProblem::NotSent));
        if (!outcome->failure) platform::TellPrintFailure(queue, failure);
        ShowMessage(NotPrinted(failure.problem));
        return 0;
    }
    Close();
    return 0;
}

HDC IMSelectPrinterDialog::CreatePrinterDC()
{
    IMList::Item* selected = m_list->GetSelected();
    if (selected == nullptr) return nullptr;
    const std::wstring name = selected->GetText();
    return CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
}

IMConnection IMSelectPrinterDialog::ConnectOk(const IMMouseSignal::slot_type& slot)
{
    return m_okButton->ConnectClick(slot);
}
