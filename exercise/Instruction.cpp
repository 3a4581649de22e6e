// The instruction's operations, compiled once for the exercise's application, in a unit of their own so that the screens build
// side by side.
#include "exercise/App.h"
#include "exercise/Instruction.h"

template long IMApp<App>::StartExercise();
template long IMApp<App>::ShowKeyboardHint(IMDialogBase<IMEmptyView>*, bool, bool);
template long IMApp<App>::OnKeyF1(const IMKeyboardEvent&);
template void IMApp<App>::ShowInstruction(IMDialogBase<IMEmptyView>*);
