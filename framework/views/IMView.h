// What a control draws and where: destination and source rectangles and a dirty flag.
#pragma once

#include "platform/win/Windows.h"

class IMView {
public:
    IMView() = default;
    virtual ~IMView() = default;

    virtual void SetRect(const RECT& rect);
    virtual RECT GetRect() { return m_rect; }
    virtual void SetSourceRect(const RECT& rect);
    virtual RECT GetSourceRect() { return m_sourceRect; }
    virtual void SetPosition(int x, int y);
    virtual void SetPosition(const POINT& point);
    virtual POINT GetPosition();
    virtual void SetSize(int width, int height);
    virtual int GetHeight();
    virtual int GetWidth();
    virtual void Draw() = 0;
    // The point is in the coordinates of m_rect.
    virtual bool HitTest(const POINT& point);
    virtual bool IsDirty() { return m_dirty; }
    virtual void SetDirty(bool dirty) { m_dirty = dirty; }
    // The part of m_rect where the next Draw differs from the last one, in the coordinates of m_rect, when the view
    // can tell; false: all of it while dirty.
    virtual bool ChangedArea(RECT*) { return false; }

protected:
    RECT m_rect{0, 0, 0, 0};
    RECT m_sourceRect{0, 0, 0, 0};
    bool m_dirty = false;
};

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
