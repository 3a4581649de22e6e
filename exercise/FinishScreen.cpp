// The finish screen's operations, compiled once for the exercise's application, in a unit of their own so that the screens build
// side by side.
#include "exercise/App.h"
#include "exercise/FinishScreen.h"

template long IMApp<App>::ShowFinishScreen();
template long IMApp<App>::OnFinishScreenKey(const IMKeyboardEvent&, IMDialogBase<IMEmptyView>*);
