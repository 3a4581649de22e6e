#include "framework/core/IMControl.h"

#include "framework/dialogs/IMDialogBase.h"

namespace {

IMMouseEvent Reissued(const IMMouseEvent& e, IMControl* sender)
{
    IMMouseEvent copy(e);
    copy.sender = sender;
    return copy;
}

bool IsButtonUp(UINT message)
{
    return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
}

UINT ClickCode(UINT buttonUp)
{
    switch (buttonUp) {
    case WM_LBUTTONUP: return IMEVENT_LCLICK;
    case WM_RBUTTONUP: return IMEVENT_RCLICK;
    default: return IMEVENT_MCLICK;
    }
}

}  // namespace

IMControl::IMControl(IMDialogBase<IMEmptyView>* parent, int layer) : m_parent(parent)
{
    if (m_parent != nullptr) m_parent->AddChild(this, layer);
}

IMControl::~IMControl() = default;

long IMControl::SetFocus(bool focus)
{
    if (!m_isFocusable || focus == m_isFocused) return 0;
    if (focus) {
        OnSetFocus(IMEvent(this, IMEVENT_SETFOCUS));
    } else {
        OnKillFocus(IMEvent(this, IMEVENT_KILLFOCUS));
    }
    return 0;
}

// State notices go out before the flag changes, so a slot still sees the old state.
long IMControl::Disable()
{
    IMEmit(m_onDisable, IMEvent(this, IMEVENT_NONE));
    m_isEnabled = false;
    return 0;
}

long IMControl::Enable()
{
    IMEmit(m_onEnable, IMEvent(this, IMEVENT_NONE));
    m_isEnabled = true;
    return 0;
}

long IMControl::Hide()
{
    IMEmit(m_onHide, IMEvent(this, IMEVENT_NONE));
    m_isHidden = true;
    return 0;
}

long IMControl::Show()
{
    IMEmit(m_onShow, IMEvent(this, IMEVENT_NONE));
    m_isHidden = false;
    return 0;
}

long IMControl::Close()
{
    const IMEvent e(this, WM_CLOSE);
    IMEmit(m_onClose, e);
    return OnClose(e);
}

void IMControl::SetDirty(bool dirty)
{
    if (!dirty) return;
    IMEmit(m_onDirty, IMEvent(this, IMEVENT_NONE));
    // A control that moved or changed under a resting cursor may gain or lose the hover.
    if (m_parent != nullptr) m_parent->TrackHover(m_parent->MakeHoverEvent(this));
}

RECT IMControl::VisiblePart(const RECT& clip, int x, int y)
{
    RECT visible{0, 0, 0, 0};
    if (IsHidden()) return visible;
    const RECT r = GetRect();
    const RECT placed{r.left + x, r.top + y, r.right + x, r.bottom + y};
    IntersectRect(&visible, &placed, &clip);
    return visible;
}

void IMControl::AddDamage(RECT* damage, const RECT& clip, int x, int y)
{
    const RECT now = VisiblePart(clip, x, y);
    if (!m_shownKnown || !(now == m_shown)) {
        UnionRect(damage, damage, &m_shown);
        UnionRect(damage, damage, &now);
        return;
    }
    RECT changed{0, 0, 0, 0};
    if (ChangedPart(&changed)) {
        const RECT placed{changed.left + x, changed.top + y, changed.right + x, changed.bottom + y};
        if (IntersectRect(&changed, &placed, &now)) UnionRect(damage, damage, &changed);
        return;
    }
    if (IsDirty()) UnionRect(damage, damage, &now);
}

long IMControl::OnMouseMove(const IMMouseEvent& e)
{
    IMEmit(m_onMouseMove, Reissued(e, this));
    return 0;
}

long IMControl::OnMouseButton(const IMMouseEvent& e)
{
    if (m_isPressed && IsButtonUp(e.message) && m_isEnabled) {
        IMEmit(m_onClick, IMMouseEvent(this, ClickCode(e.message), e.wParam, e.x, e.y));
    }
    const WPARAM buttons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
    if (e.message == WM_MOUSEWHEEL) {
        const WPARAM low = LOWORD(e.wParam);
        m_isPressed = low == MK_LBUTTON || low == MK_RBUTTON || low == MK_MBUTTON;
    } else {
        m_isPressed = (e.wParam & buttons) != 0;
    }
    if (!m_isEnabled) return 0;
    const IMMouseEvent copy = Reissued(e, this);
    IMEmit(m_onMouseButton, copy);
    if (e.message == WM_LBUTTONDBLCLK) IMEmit(m_onDoubleClick, copy);
    return 0;
}

long IMControl::OnClick(const IMMouseEvent& e)
{
    IMEmit(m_onClick, Reissued(e, this));
    return 0;
}

long IMControl::OnMouseEnter(const IMMouseEvent& e)
{
    m_isHovered = true;
    IMEmit(m_onMouseEnter, Reissued(e, this));
    return 0;
}

long IMControl::OnMouseLeave(const IMMouseEvent& e)
{
    m_isHovered = false;
    IMEmit(m_onMouseLeave, Reissued(e, this));
    return 0;
}

long IMControl::OnKey(const IMKeyboardEvent& e)
{
    const IMKeyboardEvent copy(this, e.message, e.wParam, e.lParam);
    const std::weak_ptr<bool> alive = m_alive;
    if (e.message == WM_KEYDOWN || e.message == WM_SYSKEYDOWN) {
        IMEmit(m_onKeyDown, copy);
    } else if (e.message == WM_KEYUP || e.message == WM_SYSKEYUP) {
        IMEmit(m_onKeyUp, copy);
    }
    if (!alive.expired()) IMEmit(m_onKey, copy);
    return 0;
}

long IMControl::OnPaint(const IMEvent&)
{
    DrawView();
    SetDirty(false);
    IMEmit(m_onPaint, IMEvent(this, WM_PAINT));
    return 0;
}

long IMControl::OnIdle(const IMEvent&)
{
    OnTick();
    IMEmit(m_onIdle, IMEvent(this, WM_CLOSE));
    return 0;
}

long IMControl::OnClose(const IMEvent&)
{
    return Detach();
}

long IMControl::OnSetFocus(const IMEvent&)
{
    if (!m_isFocusable) return 0;
    m_isFocused = true;
    IMEmit(m_onSetFocus, IMEvent(this, IMEVENT_SETFOCUS));
    return 0;
}

long IMControl::OnKillFocus(const IMEvent&)
{
    if (!m_isFocusable) return 0;
    m_isFocused = false;
    IMEmit(m_onKillFocus, IMEvent(this, IMEVENT_KILLFOCUS));
    return 0;
}

long IMControl::Detach()
{
    // The focus pair keeps its slots: the parent's focus bookkeeping hangs there.
    m_onPaint.disconnect_all_slots();
    m_onClose.disconnect_all_slots();
    m_onIdle.disconnect_all_slots();
    m_onDisable.disconnect_all_slots();
    m_onEnable.disconnect_all_slots();
    m_onHide.disconnect_all_slots();
    m_onShow.disconnect_all_slots();
    m_onMouseMove.disconnect_all_slots();
    m_onMouseButton.disconnect_all_slots();
    m_onClick.disconnect_all_slots();
    m_onMouseEnter.disconnect_all_slots();
    m_onMouseLeave.disconnect_all_slots();
    m_onDoubleClick.disconnect_all_slots();
    m_onKey.disconnect_all_slots();
    m_onKeyDown.disconnect_all_slots();
    m_onKeyUp.disconnect_all_slots();
    m_onDirty.disconnect_all_slots();
    // The parent may delete this control at once: nothing may touch it afterwards.
    if (m_parent != nullptr) m_parent->RemoveChild(this);
    return 0;
}
