// The finish screen: the task done, the exercise's identity and the pupil's name, print, save as, retry and close.
#pragma once

#include <boost/bind/bind.hpp>

#include "exercise/IMApp.h"
#include "exercise/ScreenLabels.h"
#include "framework/controls/IMButtonBase.h"

template <class T>
long IMApp<T>::ShowFinishScreen()
{
    using namespace boost::placeholders;
    auto* panel = new IMDialogBase<IMEmptyView>(m_window, nullptr, 0);
    panel->AddPicture(0, 0, L"DefaultBackGround", 0, 0xFFFFFFFF)->SetRect(panel->GetRect());
    AddSeriesCaptions(panel);
    AddCentredScreenLabel(panel, L"ЗАДАНИЕ ВЫПОЛНЕНО", 24, false, 150);
    AddIdentityRows(panel, m_number, m_name, 250, 300);
    AddScreenLabel(panel, L"Ученик:", 18, true, 30, 350);
    AddScreenLabel(panel, m_studentName, 18, false, 135, 350);
    AddScreenLabel(panel, L"Статистика:", 18, true, 30, 465);

    IMButtonBase<IMStateView>* print =
        panel->AddButton(30, 490, L"PrintButton", L"PrintButton", L"PrintButtonNuv", L"PrintButtonKlick", 0);
    IMButtonBase<IMStateView>* saveAs =
        panel->AddButton(128, 490, L"SaveAsButton", L"SaveAsButton", L"SaveAsButtonNuv", L"SaveAsButtonKlick", 0);
    if (m_workbook != nullptr) {
        print->ConnectClick(boost::bind(&IMApp<T>::OnPrint, this));
        saveAs->ConnectClick(boost::bind(&IMApp<T>::OnSaveAs, this));
    } else {
        // Without a pupil's name there are no statistics to print or save: the buttons are drawn at half brightness.
        for (IMButtonBase<IMStateView>* button : {print, saveAs}) {
            button->Disable();
            button->SetColor(0xFF808080);
            button->SetDirty(true);
        }
    }

    if (!m_stages.empty()) m_nextStage = m_stages.begin()->first;
    IMButtonBase<IMStateView>* retry =
        panel->AddButton(535, 490, L"RetryButton", L"RetryButton", L"RetryButtonNuv", L"RetryButtonKlick", 0);
    retry->ConnectClick(boost::bind(&IMApp<T>::ShowStartScreen, this));
    retry->ConnectClick(boost::bind(&IMControl::Close, panel));
    panel->AddButton(660, 490, L"CloseButton", L"CloseButton", L"CloseButtonNuv", L"CloseButtonKlick", 0)
        ->ConnectClick(boost::bind(&IMControl::Close, m_window));
    panel->AddButton(755, 22, L"ExitButton", L"", L"", L"", 0)->ConnectClick(boost::bind(&IMControl::Close, m_window));
    // No focus of its own: Enter acts only after a press on the screen has given it the focus.
    panel->ConnectKey(boost::bind(&IMApp<T>::OnFinishScreenKey, this, _1, panel));
    return 0;
}

// Enter opens the first picture at once, skipping the start screen and the instruction.
template <class T>
long IMApp<T>::OnFinishScreenKey(const IMKeyboardEvent& e, IMDialogBase<IMEmptyView>* panel)
{
    if (e.wParam != 13) return 0;
    NextStage();
    panel->Close();
    return 0;
}
