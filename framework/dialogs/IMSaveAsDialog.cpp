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
    // The room between the name's bar and the buttons, as wide as the bar: two lines of the message's font.
    const RECT bar = m_editBar->GetRect();
    const LONG roomTop = bar.bottom;
    const LONG roomBottom = m_okButton->GetRect().top;
    constexpr std::size_t kLines = 2;
    if (m_message == nullptr) {
        m_message = AddLabel(bar.left, roomTop, L"", 0);
        const D3DCOLOR colour = 0xFFC00000;
        const int height = 14;
        m_message->SetStyle(&colour, nullptr, nullptr, nullptr, &height, nullptr, nullptr);
        m_message->m_wrap = true;
        // Lines as tall as the font's cells, or two would not fit.
        m_message->m_lineHeight = height;
    }
    // The lines wrap at the width the view has when the text is set.
    m_message->SetRect(RECT{0, 0, bar.right - bar.left, roomBottom - roomTop});
    m_message->SetText(text);
    // A text that needs more lines keeps what fits of its start and says that it goes on.
    for (std::size_t keep = text.size(); m_message->m_lineStarts.size() > kLines && keep > 0;) {
        keep = std::min(keep - 1, static_cast<std::size_t>(m_message->m_lineStarts[kLines]));
        std::wstring shown = text.substr(0, keep);
        while (!shown.empty() && shown.back() == L' ') shown.pop_back();
        m_message->SetText(shown + L"\u2026");
    }
    const LONG height = m_message->GetSourceRect().bottom;
    m_message->SetRect(RECT{0, 0, bar.right - bar.left, height});
    m_message->SetPosition(bar.left, roomTop + (roomBottom - roomTop - height) / 2);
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
