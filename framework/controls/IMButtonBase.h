// The push button: a state view whose picture follows the hover, pressed and enabled flags.
#pragma once

#include <string>

#include "framework/controls/IMViewControl.h"
#include "framework/views/IMStateView.h"

template <class V>
class IMButtonBase;

template <>
class IMButtonBase<IMStateView> : public IMViewControl<IMStateView> {
public:
    IMButtonBase(IMDialogBase<IMEmptyView>* parent, int layer);

    long Disable() override;
    long Enable() override;
    virtual long UpdateState();

    void SetImages(const std::wstring& normal, const std::wstring& disabled, const std::wstring& hover,
                   const std::wstring& pressed);

private:
    template <class E>
    long OnStateEvent(const E&) { return UpdateState(); }
};
