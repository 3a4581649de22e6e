// The small Save As panel: one edit bar holding a file name, a Save button for the opener and a Close button.
#pragma once

#include <optional>
#include <string>

#include "framework/dialogs/IMDialogBase.h"
#include "framework/text/IMTextView.h"

class IMEditBar;

class IMSaveAsDialog : public IMDialogBase<IMEmptyView> {
public:
    explicit IMSaveAsDialog(IMDialogBase<IMEmptyView>* parent);
    ~IMSaveAsDialog() override;

    // The opener connects its command reading GetFileName first, then the dialog's Close. Presses on Save closer
    // than a double click are one press: an unsure hand's double click must not answer what its first press asked.
    IMConnection ConnectOk(const IMMouseSignal::slot_type& slot);
    void SetFileName(std::wstring name);
    std::wstring GetFileName() const;
    // A short text under the name, such as why the last Save failed, on up to two lines (cut short with an
    // ellipsis beyond); empty hides it. It speaks of the name shown with it, so it goes once the name changes.
    void ShowMessage(const std::wstring& text);
    std::wstring GetMessage() const;
    // Null until the first message.
    IMStaticPictureBase<IMTextView>* GetMessageLabel() const { return m_message; }

    IMEditBar* GetEditBar() const { return m_editBar; }
    IMButtonBase<IMStateView>* GetOkButton() const { return m_okButton; }
    IMButtonBase<IMStateView>* GetCloseButton() const { return m_closeButton; }

protected:
    IMStaticPictureBase<IMTextureView>* m_background = nullptr;
    IMButtonBase<IMStateView>* m_okButton = nullptr;
    IMButtonBase<IMStateView>* m_closeButton = nullptr;
    IMEditBar* m_editBar = nullptr;
    IMStaticPictureBase<IMTextView>* m_message = nullptr;

private:
    long OnOkClick(const IMMouseEvent& e);
    long OnNameEdited();

    IMMouseSignal m_onOk;
    std::optional<DWORD> m_lastOkPress;
    std::wstring m_messageName;
};
