#include "framework/dialogs/IMSaveAsDialog.h"

#include <algorithm>

#include <boost/bind/bind.hpp>

#include "framework/controls/IMButtonBase.h"
#include "framework/dialogs/DialogFrame.h"
#include "framework/edit/IMEditBar.h"

IMSaveAsDialog::IMSaveAsDialog(IMDialogBase<IMEmptyView>* parent) : IMDialogBase<IMEmptyView>(parent, nullptr, 0)
{
    SetRect(RECT{220, 225, 580, 375});
    m_background = im_dialogs::AddBackgroundAndFrame(this);
    m_editBar = new IMEditBar(this);
    m_editBar->SetPosition(30, 28);
    m_editBar->SetSize(300, 20);
    // Whenever the dialog gains the focus it hands it on to the name.
    ConnectSetFocus(boost::bind(&IMControl::SetFocus, m_editBar, true));
    m_okButton = AddButton(30, 79, L"SaveAsButton", L"SaveAsButton", L"SaveAsButtonNuv", L"SaveAsButtonKlick", 0);
    m_closeButton = AddButton(221, 79, L"CloseButton", L"CloseButton", L"CloseButtonNuv", L"CloseButtonKlick", 0);
    m_closeButton->ConnectClick(boost::bind(&IMControl::Close, this));
}

IMSaveAsDialog::~IMSaveAsDialog() = default;

void IMSaveAsDialog::SetFileName(std::wstring name)
{
    IMTextEdit* edit = m_editBar->GetEdit();
    edit->SetText(name);
    edit->SetCaretPos(static_cast<int>(name.size()));
    edit->UpdateCaret();
    m_editBar->ScrollToCaret();
}

std::wstring IMSaveAsDialog::GetFileName() const
{
    return m_editBar->GetText();
}

IMConnection IMSaveAsDialog::ConnectOk(const IMMouseSignal::slot_type& slot)
{
    return m_okButton->ConnectClick(slot);
}

void IMSaveAsDialog::ShowMessage(const std::wstring& text)
{
    if (m_message == nullptr) {
        m_message = AddLabel(30, 54, L"", 0);
        const D3DCOLOR colour = 0xFFC00000;
        const int height = 14;
        m_message->SetStyle(&colour, nullptr, nullptr, nullptr, &height, nullptr, nullptr);
    }
    m_message->SetText(text);
    // One line between the name and the buttons; a longer one is cut at the name's right edge.
    RECT size = m_message->GetSourceRect();
    size.right = std::min<LONG>(size.right, size.left + 300);
    m_message->SetRect(size);
    m_message->SetPosition(30, 54);
    if (text.empty()) {
        m_message->Hide();
    } else {
        m_message->Show();
    }
}

std::wstring IMSaveAsDialog::GetMessage() const
{
    return m_message != nullptr ? m_message->GetText() : std::wstring();
}
