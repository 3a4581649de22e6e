// The credits panel's operations, compiled once for the exercise's application, in a unit of their own so that the screens build
// side by side.
#include "exercise/App.h"
#include "exercise/Credits.h"

template bool IMApp<App>::s_creditsOpen;
template long IMApp<App>::OnKeyCredits(const IMKeyboardEvent&);
