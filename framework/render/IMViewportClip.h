// For its lifetime, narrows the device viewport to a rectangle (in the coordinates of the current draw origin)
// and moves the draw origin to the rectangle's top-left corner; restores both when it ends.
#pragma once

#include "platform/d3d9/D3D9.h"
#include "platform/win/Windows.h"

class IMResourceManager;

class IMViewportClip {
public:
    IMViewportClip(IMResourceManager* rm, IDirect3DDevice9* device, const RECT& rect);
    ~IMViewportClip();
    IMViewportClip(const IMViewportClip&) = delete;
    IMViewportClip& operator=(const IMViewportClip&) = delete;

    // False when the rectangle lies outside the viewport: nothing was changed then.
    bool Visible() const { return m_visible; }
    // The narrowed viewport in screen pixels.
    const RECT& Clip() const { return m_clip; }

private:
    IMResourceManager* m_rm;
    IDirect3DDevice9* m_device;
    D3DVIEWPORT9 m_viewport{};
    int m_originX = 0;
    int m_originY = 0;
    RECT m_clip{0, 0, 0, 0};
    bool m_visible = false;
};
