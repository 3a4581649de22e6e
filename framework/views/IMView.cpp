#include "framework/views/IMView.h"

void IMView::SetRect(const RECT& rect)
{
    if (rect == m_rect) return;
    m_rect = rect;
    SetDirty(true);
}

void IMView::SetSourceRect(const RECT& rect)
{
    if (rect == m_sourceRect) return;
    m_sourceRect = rect;
    SetDirty(true);
}

void IMView::SetPosition(int x, int y)
{
    SetPosition(POINT{x, y});
}

void IMView::SetPosition(const POINT& point)
{
    const int width = GetWidth();
    const int height = GetHeight();
    SetRect(RECT{point.x, point.y, point.x + width, point.y + height});
}

POINT IMView::GetPosition()
{
    return POINT{m_rect.left, m_rect.top};
}

void IMView::SetSize(int width, int height)
{
    SetRect(RECT{m_rect.left, m_rect.top, m_rect.left + width, m_rect.top + height});
}

int IMView::GetHeight()
{
    return m_rect.bottom - m_rect.top;
}

int IMView::GetWidth()
{
    return m_rect.right - m_rect.left;
}

bool IMView::HitTest(const POINT& point)
{
    return PtInRect(&m_rect, point) != FALSE;
}
