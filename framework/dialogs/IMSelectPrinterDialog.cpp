#include "framework/dialogs/IMSelectPrinterDialog.h"

#include <cwchar>
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>

#include "framework/controls/IMButtonBase.h"
#include "framework/dialogs/DialogFrame.h"
#include "framework/list/IMList.h"
#include "platform/win/Printing.h"

namespace {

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
    FillPrinters();
    m_okButton = AddButton(30, 179, L"PrintButton", L"PrintButton", L"PrintButtonNuv", L"PrintButtonKlick", 0);
    m_closeButton = AddButton(221, 179, L"CloseButton", L"CloseButton", L"CloseButtonNuv", L"CloseButtonKlick", 0);
    m_closeButton->ConnectClick(boost::bind(&IMControl::Close, this));
}

IMSelectPrinterDialog::~IMSelectPrinterDialog() = default;

void IMSelectPrinterDialog::FillPrinters()
{
    DWORD needed = 0;
    DWORD returned = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned);
    if (needed == 0) return;
    // Records hold pointers into the same buffer: keep it aligned for them.
    std::vector<PRINTER_INFO_2W> storage((needed + sizeof(PRINTER_INFO_2W) - 1) / sizeof(PRINTER_INFO_2W));
    auto* buffer = reinterpret_cast<BYTE*>(storage.data());
    returned = 0;
    // The list may change between the two calls: a failed second call, or one that claims more records than the
    // buffer holds, shows nothing rather than reading past it.
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer, needed, &needed, &returned)) return;
    if (static_cast<std::size_t>(returned) * sizeof(PRINTER_INFO_2W) > needed) return;

    const std::wstring defaultName = DefaultPrinterName();
    for (DWORD i = 0; i < returned; ++i) {
        if (storage[i].pPrinterName == nullptr) continue;
        IMList::Item* item = m_list->AddItem(storage[i].pPrinterName);
        if (!defaultName.empty() && item->GetText() == defaultName) m_list->SetSelection(item);
    }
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
