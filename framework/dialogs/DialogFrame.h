// The skin background and the one-pixel frame that the small dialogs draw around themselves, and the short
// message they show of a command that failed.
#pragma once

#include <string>

#include "framework/controls/IMStaticPictureBase.h"
#include "framework/dialogs/IMDialogBase.h"
#include "framework/text/IMTextView.h"
#include "framework/views/IMTextureView.h"

namespace im_dialogs {

// Puts the background, scaled to the dialog, and then the left, top, bottom and right lines on the dialog's layer 0.
IMStaticPictureBase<IMTextureView>* AddBackgroundAndFrame(IMDialogBase<IMEmptyView>* dialog);

// Shows the text in the room (dialog coordinates), centred across its height, on as many lines as the room holds
// (cut short with an ellipsis beyond); empty hides it. The label is made on the first message and kept in *label.
void ShowMessage(IMDialogBase<IMEmptyView>* dialog, IMStaticPictureBase<IMTextView>** label, const RECT& room,
                 const std::wstring& text);

}  // namespace im_dialogs
