#include "framework/controls/IMButtonBase.h"

#include <boost/bind/bind.hpp>

using namespace boost::placeholders;

IMButtonBase<IMStateView>::IMButtonBase(IMDialogBase<IMEmptyView>* parent, int layer)
    : IMViewControl<IMStateView>(parent, layer)
{
    using Self = IMButtonBase<IMStateView>;
    ConnectMouseButton(boost::bind(&Self::OnStateEvent<IMMouseEvent>, this, _1));
    ConnectMouseEnter(boost::bind(&Self::OnStateEvent<IMMouseEvent>, this, _1));
    ConnectMouseLeave(boost::bind(&Self::OnStateEvent<IMMouseEvent>, this, _1));
    ConnectDisable(boost::bind(&Self::OnStateEvent<IMEvent>, this, _1));
    ConnectEnable(boost::bind(&Self::OnStateEvent<IMEvent>, this, _1));
    ConnectHide(boost::bind(&Self::OnStateEvent<IMEvent>, this, _1));
    ConnectShow(boost::bind(&Self::OnStateEvent<IMEvent>, this, _1));
}

long IMButtonBase<IMStateView>::Disable()
{
    IMViewControl<IMStateView>::Disable();
    UpdateState();
    return 0;
}

long IMButtonBase<IMStateView>::Enable()
{
    IMViewControl<IMStateView>::Enable();
    UpdateState();
    return 0;
}

long IMButtonBase<IMStateView>::UpdateState()
{
    if (IsHidden()) return 0;
    int state = 0;
    if (!IsEnabled()) {
        state = 1;
    } else if (IsHovered()) {
        state = IsPressed() ? 4 : 3;
    }
    if (state != m_state) {
        SetTexture(m_stateTextures[state]);
        m_state = state;
    }
    return 0;
}

void IMButtonBase<IMStateView>::SetImages(const std::wstring& normal, const std::wstring& disabled,
                                          const std::wstring& hover, const std::wstring& pressed)
{
    SetStates(normal, disabled, hover, pressed);
    SetRect(GetSourceRect());
}
