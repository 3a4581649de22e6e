// A control joined with its view: the control's rectangle and dirty flag are the view's.
#pragma once

#include "framework/core/IMControl.h"

template <class V>
class IMViewControl : public IMControl, public V {
public:
    IMViewControl(IMDialogBase<IMEmptyView>* parent, int layer) : IMControl(parent, layer), V() {}

    void SetRect(const RECT& rect) override
    {
        if (rect == V::m_rect) return;
        V::m_rect = rect;
        SetDirty(true);
    }
    RECT GetRect() override { return V::m_rect; }
    bool IsDirty() override { return V::m_dirty; }
    void SetDirty(bool dirty) override
    {
        V::m_dirty = dirty;
        IMControl::SetDirty(dirty);
    }

    long Disable() override
    {
        IMControl::Disable();
        SetDirty(true);
        return 0;
    }
    long Enable() override
    {
        IMControl::Enable();
        SetDirty(true);
        return 0;
    }
    long Hide() override
    {
        IMControl::Hide();
        SetDirty(true);
        return 0;
    }
    long Show() override
    {
        IMControl::Show();
        SetDirty(true);
        return 0;
    }

    bool HitTest(int x, int y) override
    {
        if (IsHidden()) return false;
        return ViewHitTest(POINT{x, y});
    }

    long DrawView() override
    {
        if (!IsHidden() && m_parent != nullptr) V::Draw();
        SetDirty(false);
        return 0;
    }

protected:
    bool ChangedPart(RECT* part) override { return V::ChangedArea(part); }

    // The empty and the text views are hit in their whole rectangle; picture views test their pixels.
    bool ViewHitTest(const POINT& point) { return V::HitTest(point); }
};
