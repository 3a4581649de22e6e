// The start screen: the series and course, the exercise's identity and description, the pupil's name and the start.
#pragma once

#include "exercise/IMApp.h"

// Until the start screen is built, the program starts with the instruction.
template <class T>
long IMApp<T>::ShowStartScreen()
{
    StartExercise();
    return 0;
}

template <class T>
long IMApp<T>::OnNameEditKey(const IMKeyboardEvent& e, IMDialogBase<IMEmptyView>* panel, IMEditBar* edit)
{
    (void)e;
    (void)panel;
    (void)edit;
    return 0;
}
