// The small printer panel: the local printers in a list with the default one selected, a Print button for the opener
// and a Close button. The only part of the framework that asks the print server anything, and only when opened.
#pragma once

#include <string>

#include "framework/dialogs/IMDialogBase.h"
#include "framework/dialogs/PrinterDialogModule.h"
#include "framework/text/IMTextView.h"
#include "platform/win/Gdi.h"

class IMList;

class IMSelectPrinterDialog : public IMDialogBase<IMEmptyView> {
public:
    explicit IMSelectPrinterDialog(IMDialogBase<IMEmptyView>* parent);
    ~IMSelectPrinterDialog() override;

    // The opener connects its command taking CreatePrinterDC first, then the dialog's Close.
    IMConnection ConnectOk(const IMMouseSignal::slot_type& slot);
    // A context for the selected printer, owned by the caller; null with nothing selected or when it cannot be made.
    HDC CreatePrinterDC();
    // Hands print a context for the selected printer (print prints and deletes it) and closes the panel once a job
    // went out. A printout that cannot be made keeps the panel open with the reason, also told on the terminal.
    long PrintSelected(const PrintCommand& print);

    // Why the last Print did not print; empty when it did or none was pressed.
    std::wstring GetMessage() const;
    // What stands in the list's place when there is no printer; null when there are printers.
    IMStaticPictureBase<IMTextView>* GetNoPrinterLabel() const { return m_noPrinter; }

    IMList* GetList() const { return m_list; }
    IMButtonBase<IMStateView>* GetOkButton() const { return m_okButton; }
    IMButtonBase<IMStateView>* GetCloseButton() const { return m_closeButton; }

protected:
    IMStaticPictureBase<IMTextureView>* m_background = nullptr;
    IMButtonBase<IMStateView>* m_okButton = nullptr;
    IMButtonBase<IMStateView>* m_closeButton = nullptr;
    IMList* m_list = nullptr;
    IMStaticPictureBase<IMTextView>* m_noPrinter = nullptr;
    IMStaticPictureBase<IMTextView>* m_message = nullptr;

private:
    // Whether a print server answered.
    bool FillPrinters();
    void SayNoPrinter(bool serverAnswered);
    void ShowMessage(const std::wstring& text);
};
