// The credits panel on Ctrl+I: the course caption, the roles and their people, above everything until Exit.
#pragma once

#include <boost/bind/bind.hpp>

#include "exercise/CreditsLines.h"
#include "exercise/IMApp.h"
#include "framework/controls/IMButtonBase.h"
#include "framework/controls/IMStaticPictureBase.h"
#include "framework/text/IMTextView.h"

template <class T>
bool IMApp<T>::s_creditsOpen = false;

template <class T>
long IMApp<T>::OnKeyCredits(const IMKeyboardEvent& e)
{
    // Ctrl with I, or with the numeric keypad's 9; 0xD8 and 0xF8 come from no ordinary key.
    const unsigned key = static_cast<unsigned>(e.wParam) & 0xFFu;
    if (key != 0x49 && key != 0x69 && key != 0xD8 && key != 0xF8) return 0;
    if ((GetAsyncKeyState(VK_CONTROL) & 0x8000) == 0) return 0;
    if (s_creditsOpen) return 0;

    // The cursor must be seen while the panel is open, whatever the count was.
    int n = 0;
    for (int count = ShowCursor(TRUE); count <= 1; count = ShowCursor(TRUE)) ++n;
    s_creditsOpen = true;

    IMDialogBase<IMEmptyView>* panel =
        IMDialogBase<IMEmptyView>::AddPanel(m_window, 0, 0, m_window->GetWidth(), m_window->GetHeight(), 9999);
    panel->AddPicture(0, 0, L"DefaultBackGround", 0, 0xFFFFFFFF)->SetRect(panel->GetRect());
    for (const CreditsLine& line : kCredits) {
        auto* label = new IMStaticPictureBase<IMTextView>(panel, 0);
        label->SetStyle(nullptr, nullptr, nullptr, nullptr, &line.height, nullptr, nullptr);
        const D3DCOLOR colour = 0xFF072134;
        label->SetStyle(&colour, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        label->SetText(line.text);
        label->SetRect(label->GetSourceRect());
        label->SetPosition(22, line.y);
    }
    panel->AddButton(755, 22, L"ExitButton", L"", L"", L"", 0)->ConnectClick(boost::bind(&IMControl::Close, panel));
    panel->ConnectClose(boost::bind(&HideCursorOnCreditsClosed, &s_creditsOpen, n));
    return 0;
}
