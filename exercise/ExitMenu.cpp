// The exit menu's operations, compiled once for the exercise's application, in a unit of their own so that the screens build
// side by side.
#include "exercise/App.h"
#include "exercise/ExitMenu.h"

template long IMApp<App>::OnKeyDown(const IMKeyboardEvent&);
template long IMApp<App>::ShowMenu();
template long IMApp<App>::CloseMenu();
