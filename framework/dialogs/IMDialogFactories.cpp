// The factories that build every screen: pictures, labels, buttons and panels.
#include "framework/controls/IMButtonBase.h"
#include "framework/controls/IMStaticPictureBase.h"
#include "framework/dialogs/IMDialogBase.h"
#include "framework/text/IMTextView.h"

IMStaticPictureBase<IMTextureView>* IMDialogBase<IMEmptyView>::AddPicture(int x, int y, std::wstring name, int layer,
                                                                          D3DCOLOR color)
{
    auto* picture = new IMStaticPictureBase<IMTextureView>(this, layer);
    picture->SetPicture(name);
    picture->SetPosition(x, y);
    picture->SetColor(color);
    picture->SetDirty(true);
    return picture;
}

IMStaticPictureBase<IMTextView>* IMDialogBase<IMEmptyView>::AddLabel(int x, int y, std::wstring text, int layer)
{
    auto* label = new IMStaticPictureBase<IMTextView>(this, layer);
    label->SetText(text);
    label->SetRect(label->GetSourceRect());
    label->SetPosition(x, y);
    return label;
}

IMButtonBase<IMStateView>* IMDialogBase<IMEmptyView>::AddButton(int x, int y, std::wstring normal,
                                                                std::wstring disabled, std::wstring hover,
                                                                std::wstring pressed, int layer)
{
    auto* button = new IMButtonBase<IMStateView>(this, layer);
    button->SetImages(normal, disabled, hover, pressed);
    button->SetPosition(x, y);
    return button;
}
