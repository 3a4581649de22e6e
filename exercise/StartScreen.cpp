// The start screen's operations, compiled once for the exercise's application, in a unit of their own so that the screens build
// side by side.
#include "exercise/App.h"
#include "exercise/StartScreen.h"

template long IMApp<App>::ShowStartScreen();
template long IMApp<App>::OnNameEditKey(const IMKeyboardEvent&, IMDialogBase<IMEmptyView>*, IMEditBar*);
