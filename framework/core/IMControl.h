// The base of every element of the control tree: parent link, state flags, the 19 signals and default handlers.
#pragma once

#include <memory>

#include <boost/signals2/trackable.hpp>

#include "framework/core/IMEvent.h"
#include "framework/core/IMSignals.h"

class IMEmptyView;
template <class V>
class IMDialogBase;

class IMControl : public boost::signals2::trackable {
public:
    IMControl(IMDialogBase<IMEmptyView>* parent, int layer);
    virtual ~IMControl();
    IMControl(const IMControl&) = delete;
    IMControl& operator=(const IMControl&) = delete;

    virtual void Reserved() {}
    virtual long SetFocus(bool focus);
    virtual long Disable();
    virtual long Enable();
    virtual long Hide();
    virtual long Show();
    virtual long Close();
    virtual void SetDirty(bool dirty);
    virtual bool IsDirty() = 0;
    virtual bool IsFocusable() { return m_isFocusable; }
    virtual void SetFocusable(bool focusable) { m_isFocusable = focusable; }
    virtual bool IsEnabled() { return m_isEnabled; }
    virtual bool IsHidden() { return m_isHidden; }
    virtual bool IsHovered() { return m_isHovered; }
    virtual bool IsPressed() { return m_isPressed; }
    virtual bool IsClosing() { return m_isClosing; }
    virtual bool IsFocused() { return m_isFocused; }
    // The point is in the parent's coordinates.
    virtual bool HitTest(int x, int y) = 0;
    virtual long OnMouseMove(const IMMouseEvent& e);
    virtual long OnMouseButton(const IMMouseEvent& e);
    virtual long OnClick(const IMMouseEvent& e);
    virtual long OnMouseEnter(const IMMouseEvent& e);
    virtual long OnMouseLeave(const IMMouseEvent& e);
    virtual long OnKey(const IMKeyboardEvent& e);
    virtual long OnPaint(const IMEvent& e);
    virtual long OnIdle(const IMEvent& e);
    virtual long OnClose(const IMEvent& e);
    virtual long OnSetFocus(const IMEvent& e);
    virtual long OnKillFocus(const IMEvent& e);
    virtual void SetRect(const RECT& rect) = 0;
    virtual RECT GetRect() = 0;
    virtual long Detach();
    virtual long DrawView() = 0;
    virtual long OnTick() { return 0; }

    // Adds to `damage` the window pixels the next frame must paint for this control: where it was last shown and
    // where it is now, or only what changed in it. `clip` is the visible part of its dialog and (x, y) the dialog's
    // origin, both in window coordinates.
    virtual void AddDamage(RECT* damage, const RECT& clip, int x, int y);
    // Where the control was painted last, in window coordinates and clipped by its dialogs; empty while hidden.
    void NoteShown(const RECT& shown)
    {
        m_shown = shown;
        m_shownKnown = true;
    }
    const RECT& GetShown() const { return m_shown; }
    // The part of the control that is visible within `clip` at the origin (x, y); empty while hidden.
    RECT VisiblePart(const RECT& clip, int x, int y);

    template <class Slot>
    IMConnection ConnectClose(const Slot& slot) { return m_onClose.connect(slot); }
    template <class Slot>
    IMConnection ConnectDisable(const Slot& slot) { return m_onDisable.connect(slot); }
    template <class Slot>
    IMConnection ConnectEnable(const Slot& slot) { return m_onEnable.connect(slot); }
    template <class Slot>
    IMConnection ConnectHide(const Slot& slot) { return m_onHide.connect(slot); }
    template <class Slot>
    IMConnection ConnectShow(const Slot& slot) { return m_onShow.connect(slot); }
    template <class Slot>
    IMConnection ConnectDirty(const Slot& slot) { return m_onDirty.connect(slot); }
    template <class Slot>
    IMConnection ConnectSetFocus(const Slot& slot) { return m_onSetFocus.connect(slot); }
    template <class Slot>
    IMConnection ConnectKillFocus(const Slot& slot) { return m_onKillFocus.connect(slot); }
    template <class Slot>
    IMConnection ConnectMouseMove(const Slot& slot) { return m_onMouseMove.connect(slot); }
    template <class Slot>
    IMConnection ConnectMouseButton(const Slot& slot) { return m_onMouseButton.connect(slot); }
    template <class Slot>
    IMConnection ConnectClick(const Slot& slot) { return m_onClick.connect(slot); }
    template <class Slot>
    IMConnection ConnectMouseEnter(const Slot& slot) { return m_onMouseEnter.connect(slot); }
    template <class Slot>
    IMConnection ConnectMouseLeave(const Slot& slot) { return m_onMouseLeave.connect(slot); }
    template <class Slot>
    IMConnection ConnectKey(const Slot& slot) { return m_onKey.connect(slot); }
    template <class Slot>
    IMConnection ConnectKeyDown(const Slot& slot) { return m_onKeyDown.connect(slot); }

    IMDialogBase<IMEmptyView>* GetParent() const { return m_parent; }

protected:
    IMDialogBase<IMEmptyView>* const m_parent;

    IMEventSignal m_onPaint;
    IMEventSignal m_onClose;
    IMEventSignal m_onIdle;
    IMEventSignal m_onDisable;
    IMEventSignal m_onEnable;
    IMEventSignal m_onHide;
    IMEventSignal m_onShow;
    IMEventSignal m_onDirty;
    IMEventSignal m_onSetFocus;
    IMEventSignal m_onKillFocus;
    IMMouseSignal m_onMouseMove;
    IMMouseSignal m_onMouseButton;
    IMMouseSignal m_onClick;
    IMMouseSignal m_onMouseEnter;
    IMMouseSignal m_onMouseLeave;
    IMMouseSignal m_onDoubleClick;
    IMKeyboardSignal m_onKey;
    IMKeyboardSignal m_onKeyDown;
    IMKeyboardSignal m_onKeyUp;

    bool m_isHovered = false;
    bool m_isPressed = false;
    bool m_isEnabled = true;
    bool m_isHidden = false;
    bool m_isFocused = false;
    bool m_isClosing = false;
    bool m_isFocusable = false;

    RECT m_shown{0, 0, 0, 0};
    bool m_shownKnown = false;

    // Expires when the control is deleted. A slot may close a control that has not joined its parent yet, which
    // deletes it at once while its own handler still runs: the handler looks here before touching it again.
    const std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    // Where, within its rectangle (in its parent's coordinates), the next drawing differs from the last one, when
    // the control can tell; false: wherever it is dirty.
    virtual bool ChangedPart(RECT*) { return false; }
};
