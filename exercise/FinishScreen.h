// The finish screen: the task done, the exercise's identity and the pupil's name, print, save as, retry and close.
#pragma once

#include "exercise/IMApp.h"

// Until the finish screen is built, the run ends the program.
template <class T>
long IMApp<T>::ShowFinishScreen()
{
    m_window->Close();
    return 0;
}

template <class T>
long IMApp<T>::OnFinishScreenKey(const IMKeyboardEvent& e, IMDialogBase<IMEmptyView>* panel)
{
    (void)e;
    (void)panel;
    return 0;
}
