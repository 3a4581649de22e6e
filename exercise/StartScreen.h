// The start screen: the series and course, the exercise's identity and description, the pupil's name and the start.
#pragma once

#include <boost/bind/bind.hpp>

#include "exercise/IMApp.h"
#include "exercise/ScreenLabels.h"
#include "exercise/ScrollPanel.h"
#include "framework/controls/IMButtonBase.h"
#include "framework/edit/IMEditBar.h"
#include "framework/scroll/IMScroll.h"

template <class T>
long IMApp<T>::ShowStartScreen()
{
    using namespace boost::placeholders;
    auto* panel = new IMDialogBase<IMEmptyView>(m_window, nullptr, 0);
    panel->AddPicture(0, 0, L"DefaultBackGround", 0, 0xFFFFFFFF)->SetRect(panel->GetRect());
    AddSeriesCaptions(panel);
    AddIdentityRows(panel, m_number, m_name, 115, 152);
    AddScreenLabel(panel, L"Описание:", 18, true, 30, 188);

    // The description scrolls inside a viewport that clips it; the bar shows only when the text does not fit.
    IMDialogBase<IMEmptyView>* viewport = IMDialogBase<IMEmptyView>::AddPanel(panel, 119, 187, 593, 236, 0);
    IMDialogBase<IMEmptyView>* content = IMDialogBase<IMEmptyView>::AddPanel(viewport, 0, 0, 593, 236, 0);
    auto* description = new IMStaticPictureBase<IMTextView>(content, 0);
    description->SetRect(RECT{0, 0, 593, 415});
    description->m_wrap = true;
    StyleScreenLabel(description, m_description, 18, false);
    description->SetPosition(0, 0);
    const RECT text = description->GetSourceRect();
    const int h = text.bottom - text.top;
    content->SetRect(RECT{0, 0, 593, h == 0 ? 235 : h});
    const RECT bar{712, 187, 726, 427};
    auto* scroll = new IMScroll(panel, &bar);
    if (h <= 236) scroll->Hide();
    scroll->SetRange(0, content->GetHeight());
    scroll->SetPage(viewport->GetHeight());
    scroll->ConnectPositionChanged(boost::bind(&ScrollPanel, _2, content));

    AddScreenLabel(panel, L"Ученик:", 18, true, 30, 460);
    auto* edit = new IMEditBar(panel);
    edit->SetSize(520, 20);
    edit->SetPosition(135, 460);
    edit->SetFocus(true);

    // The name is read when the start comes, not when the screen is built.
    IMButtonBase<IMStateView>* start = panel->AddButton(690, 450, L"StartPopStartButton", L"StartPopStartButton",
                                                        L"StartPopStartButtonNuv", L"StartPopStartButtonKlick", 0);
    start->ConnectClick(boost::bind(&IMApp<T>::CreateStatistics, this, boost::bind(&IMEditBar::GetText, edit)));
    start->ConnectClick(boost::bind(&IMApp<T>::SetStudentName, this, boost::bind(&IMEditBar::GetText, edit)));
    start->ConnectClick(boost::bind(&IMApp<T>::StartExercise, this));
    start->ConnectClick(boost::bind(&IMControl::Close, panel));
    panel->AddButton(755, 22, L"ExitButton", L"", L"", L"", 0)->ConnectClick(boost::bind(&IMControl::Close, m_window));
    panel->ConnectKey(boost::bind(&IMApp<T>::OnNameEditKey, this, _1, panel, edit));

    AddScreenLabel(panel, L"Клавиши:", 18, true, 30, 520);
    panel->AddPicture(135, 517, L"EscButton", 0, 0xFFFFFFFF);
    AddScreenLabel(panel, L"- пропустить инструкцию;", 16, false, 180, 520);
    panel->AddPicture(350, 517, L"F1Button", 0, 0xFFFFFFFF);
    AddScreenLabel(panel, L"- повторить инструкцию;", 16, false, 395, 520);
    panel->AddPicture(555, 517, L"F12Button", 0, 0xFFFFFFFF);
    AddScreenLabel(panel, L"- выход", 16, false, 600, 520);
    return 0;
}

// The panel's own key signal: Enter starts whichever of its children holds the focus. Closing the panel cuts the
// signal, so the character and key-up of the same press find nothing.
template <class T>
long IMApp<T>::OnNameEditKey(const IMKeyboardEvent& e, IMDialogBase<IMEmptyView>* panel, IMEditBar* edit)
{
    if (e.wParam != 13) return 0;
    CreateStatistics(edit->GetText());
    SetStudentName(edit->GetText());
    StartExercise();
    panel->Close();
    return 0;
}
