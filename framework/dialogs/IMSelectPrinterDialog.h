// The small printer panel: the local printers in a list with the default one selected, a Print button for the opener
// and a Close button. The only part of the framework that asks the print server anything, and only when opened.
#pragma once

#include "framework/dialogs/IMDialogBase.h"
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

    IMList* GetList() const { return m_list; }
    IMButtonBase<IMStateView>* GetOkButton() const { return m_okButton; }
    IMButtonBase<IMStateView>* GetCloseButton() const { return m_closeButton; }

protected:
    IMStaticPictureBase<IMTextureView>* m_background = nullptr;
    IMButtonBase<IMStateView>* m_okButton = nullptr;
    IMButtonBase<IMStateView>* m_closeButton = nullptr;
    IMList* m_list = nullptr;

private:
    void FillPrinters();
};
