#include "framework/dialogs/DialogFrame.h"

namespace im_dialogs {

namespace {

IMStaticPictureBase<IMTextureView>* Piece(IMDialogBase<IMEmptyView>* dialog, const wchar_t* texture, int x, int y,
                                          int width, int height)
{
    auto* piece = new IMStaticPictureBase<IMTextureView>(dialog, 0);
    piece->SetTexture(texture);
    piece->SetPosition(x, y);
    piece->SetSize(width, height);
    return piece;
}

}  // namespace

IMStaticPictureBase<IMTextureView>* AddBackgroundAndFrame(IMDialogBase<IMEmptyView>* dialog)
{
    const int w = dialog->GetWidth();
    const int h = dialog->GetHeight();
    auto* background = Piece(dialog, L"DefaultBackGround", 0, 0, w, h);
    Piece(dialog, L"EditBarKaretka", 0, 0, 1, h);
    Piece(dialog, L"EditBarKaretka", 0, 0, w, 1);
    Piece(dialog, L"EditBarKaretka", 0, h - 1, w, 1);
    Piece(dialog, L"EditBarKaretka", w - 1, 0, 1, h);
    return background;
}

}  // namespace im_dialogs
