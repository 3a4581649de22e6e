// The skin background and the one-pixel frame that the small dialogs draw around themselves.
#pragma once

#include "framework/controls/IMStaticPictureBase.h"
#include "framework/dialogs/IMDialogBase.h"
#include "framework/views/IMTextureView.h"

namespace im_dialogs {

// Puts the background, scaled to the dialog, and then the left, top, bottom and right lines on the dialog's layer 0.
IMStaticPictureBase<IMTextureView>* AddBackgroundAndFrame(IMDialogBase<IMEmptyView>* dialog);

}  // namespace im_dialogs
