// One texture of the resource manager: the device texture (when present) and the system-memory copy it comes back from.
#pragma once

#include <string>

#include "platform/core/ZeroPages.h"
#include "platform/d3d9/D3D9.h"
#include "platform/win/Types.h"

struct IMTextureEntry {
    IDirect3DTexture9* m_texture = nullptr;  // null while evicted or after the device was re-created
    RECT m_image{0, 0, 0, 0};                // the part of the surface that holds the picture
    int m_surfaceWidth = 0;
    int m_surfaceHeight = 0;
    std::wstring m_name;
    int m_refCount = 0;
    // The top-left corner of level 0 outside which the device texture holds only zero: the picture, grown by
    // whatever was painted past it. Copies, restores and clears stop there, so the rest of the surface is never
    // touched.
    int m_usedWidth = 0;
    int m_usedHeight = 0;
    // The device texture holds writes its copy lacks: it cannot be given up without losing them.
    bool m_deviceAhead = false;
    // That corner as it was backed up: m_copyHeight rows of m_copyWidth texels, packed; empty when none. Level 0
    // reads zero outside it.
    platform::ZeroPages m_copy;
    int m_copyWidth = 0;
    int m_copyHeight = 0;
    int m_pitch = 0;  // of level 0 as locked
    D3DFORMAT m_format = D3DFMT_A8R8G8B8;
};
