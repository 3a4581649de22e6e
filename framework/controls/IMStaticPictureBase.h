// The static picture (a texture view) and, with the text view, the label.
#pragma once

#include <string>

#include "framework/controls/IMViewControl.h"
#include "framework/views/IMTextureView.h"

template <class V>
class IMStaticPictureBase : public IMViewControl<V> {
public:
    IMStaticPictureBase(IMDialogBase<IMEmptyView>* parent, int layer) : IMViewControl<V>(parent, layer) {}
};

template <>
class IMStaticPictureBase<IMTextureView> : public IMViewControl<IMTextureView> {
public:
    IMStaticPictureBase(IMDialogBase<IMEmptyView>* parent, int layer) : IMViewControl<IMTextureView>(parent, layer) {}

    // Takes the image's size, at (0, 0) of the parent: the factory places it afterwards.
    void SetPicture(const std::wstring& name)
    {
        SetTexture(name);
        SetRect(GetSourceRect());
    }
};
