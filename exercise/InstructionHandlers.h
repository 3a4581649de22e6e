// The small handlers of the instruction: closing its panel on a key, and the blinking space bar of the hint.
#pragma once

#include <memory>

#include "framework/controls/IMStaticPictureBase.h"
#include "framework/core/IMEvent.h"
#include "framework/dialogs/IMDialogBase.h"

long CloseInstructionOnEsc(const IMKeyboardEvent& e, IMDialogBase<IMEmptyView>* panel, bool* playing);
long CloseInstructionOnSpace(const IMKeyboardEvent& e, IMDialogBase<IMEmptyView>* panel, bool* playing);
long CloseInstruction(IMDialogBase<IMEmptyView>* panel, bool* playing);

// The id of the blink timer armed now; the panel's close removes that one, so no timer outlives the hint.
using BlinkTimerId = std::shared_ptr<unsigned>;

// Shows a hidden picture and hides a shown one, then arms the next 500 ms timer.
long BlinkPicture(const BlinkTimerId& timer, IMStaticPictureBase<IMTextureView>* picture,
                  IMDialogBase<IMEmptyView>* panel);
// Arms the first blink timer for the picture and ties its removal to the panel's close.
void StartBlinking(IMStaticPictureBase<IMTextureView>* picture, IMDialogBase<IMEmptyView>* panel);

// The instruction video, resource 111 of the program; null and 0 when it cannot be had.
struct InstructionVideo {
    const void* data = nullptr;
    int size = 0;
};
InstructionVideo FindInstructionVideo();
