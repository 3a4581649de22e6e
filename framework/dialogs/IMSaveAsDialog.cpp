#include "framework/dialogs/IMSaveAsDialog.h"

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
    m_okButton->ConnectClick(boost::bind(&IMSaveAsDialog::OnOkClick, this, boost::placeholders::_1));
    m_editBar->GetEdit()->ConnectKey(boost::bind(&IMSaveAsDialog::OnNameEdited, this));
}

IMSaveAsDialog::~IMSaveAsDialog() = default;

void IMSaveAsDialog::SetFileName(std::wstring name)
{
    IMTextEdit* edit = m_editBar->GetEdit();
    edit->SetText(name);
    edit->SetCaretPos(static_cast<int>(name.size()));
    edit->UpdateCaret();
    m_editBar->ScrollToCaret();
    OnNameEdited();
}

std::wstring IMSaveAsDialog::GetFileName() const
{
    return m_editBar->GetText();
}

IMConnection IMSaveAsDialog::ConnectOk(const IMMouseSignal::slot_type& slot)
{
    return m_onOk.connect(slot);
}

long IMSaveAsDialog::OnOkClick(const IMMouseEvent& e)
{
    // Measured from the press before, answered or not, so that a third quick press is no answer either.
    const DWORD now = timeGetTime();
    const bool samePress = m_lastOkPress.has_value() && now - *m_lastOkPress <= GetDoubleClickTime();
    m_lastOkPress = now;
    if (!samePress) IMEmit(m_onOk, e);
    return 0;
}

long IMSaveAsDialog::OnNameEdited()
{
    if (!GetMessage().empty() && GetFileName() != m_messageName) ShowMessage(L"");
    return 0;
}

void IMSaveAsDialog::ShowMessage(const std::wstring& text)
{
    // The room between the name's bar and the buttons, as wide as the bar.
    m_messageName = GetFileName();
    const RECT bar = m_editBar->GetRect();
    im_dialogs::ShowMessage(this, &m_message, RECT{bar.left, bar.bottom, bar.right, m_okButton->GetRect().top}, text);
}

std::wstring IMSaveAsDialog::GetMessage() const
{
    return m_message != nullptr ? m_message->GetText() : std::wstring();
}
