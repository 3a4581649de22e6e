// The labels of the series' screens: dark blue text in a given height, as large as its text, placed or centred.
#pragma once

#include <string>

#include "framework/controls/IMStaticPictureBase.h"
#include "framework/dialogs/IMDialogBase.h"
#include "framework/text/IMTextView.h"

constexpr D3DCOLOR kScreenTextColour = 0xFF072134;

// Sets the label's style (height, colour, then bold when asked), its text and its size to the laid-out text.
void StyleScreenLabel(IMStaticPictureBase<IMTextView>* label, const std::wstring& text, int height, bool bold);

IMStaticPictureBase<IMTextView>* AddScreenLabel(IMDialogBase<IMEmptyView>* parent, const std::wstring& text,
                                                int height, bool bold, int x, int y);
// Centred on the parent's width, each half rounded toward zero.
IMStaticPictureBase<IMTextView>* AddCentredScreenLabel(IMDialogBase<IMEmptyView>* parent, const std::wstring& text,
                                                       int height, bool bold, int y);

// The series and course captions, centred at the top of a full-window panel.
void AddSeriesCaptions(IMDialogBase<IMEmptyView>* panel);
// The exercise's catalogue number and name beside their bold captions, on two rows.
void AddIdentityRows(IMDialogBase<IMEmptyView>* panel, const std::wstring& number, const std::wstring& name, int numberY,
                     int nameY);
