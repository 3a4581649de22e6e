// Moves a content panel up inside the viewport that clips it, by a scroll bar's position in pixels.
#pragma once

#include "framework/dialogs/IMDialogBase.h"

long ScrollPanel(int position, IMDialogBase<IMEmptyView>* panel);
