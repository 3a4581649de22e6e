#include "framework/render/IMViewportClip.h"

#include "framework/render/IMResourceManager.h"

IMViewportClip::IMViewportClip(IMResourceManager* rm, IDirect3DDevice9* device, const RECT& rect)
    : m_rm(rm), m_device(device)
{
    m_device->GetViewport(&m_viewport);
    m_originX = m_rm->GetOriginX();
    m_originY = m_rm->GetOriginY();
    const RECT view{static_cast<LONG>(m_viewport.X), static_cast<LONG>(m_viewport.Y),
                    static_cast<LONG>(m_viewport.X + m_viewport.Width),
                    static_cast<LONG>(m_viewport.Y + m_viewport.Height)};
    const RECT shifted{rect.left + m_originX, rect.top + m_originY, rect.right + m_originX, rect.bottom + m_originY};
    m_visible = IntersectRect(&m_clip, &view, &shifted) != FALSE;
    if (!m_visible) return;
    const D3DVIEWPORT9 narrowed{static_cast<DWORD>(m_clip.left), static_cast<DWORD>(m_clip.top),
                                static_cast<DWORD>(m_clip.right - m_clip.left),
                                static_cast<DWORD>(m_clip.bottom - m_clip.top), 0.0f, 1.0f};
    m_device->SetViewport(&narrowed);
    m_rm->SetOrigin(m_originX + rect.left, m_originY + rect.top);
}

IMViewportClip::~IMViewportClip()
{
    if (!m_visible) return;
    m_rm->SetOrigin(m_originX, m_originY);
    m_device->SetViewport(&m_viewport);
}
