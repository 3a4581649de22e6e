// The back buffer's size and the clip and origin a dialog paints its children with.
#pragma once

#include "platform/win/Types.h"

int IMBackBufferWidth();
int IMBackBufferHeight();

// Narrows the clip to the dialog's rectangle and moves the origin to its corner; false when nothing is visible.
bool IMBeginDialogPaint(const RECT& dialogRect);
// Restores the clip and origin that IMBeginDialogPaint found.
void IMEndDialogPaint();
