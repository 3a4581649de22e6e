// One texture of the resource manager: the device texture (when present) and the system-memory copy it comes back from.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d9/D3D9.h"
#include "platform/win/Types.h"

struct IMTextureEntry {
    IDirect3DTexture9* m_texture = nullptr;  // null while evicted or after the device was re-created
    RECT m_image{0, 0, 0, 0};                // the part of the surface that holds the picture
    int m_surfaceWidth = 0;
    int m_surfaceHeight = 0;
    std::wstring m_name;
    int m_refCount = 0;
    std::vector<unsigned char> m_copy;  // level 0 as locked: m_surfaceHeight rows of m_pitch bytes; empty when none
    int m_pitch = 0;
    D3DFORMAT m_format = D3DFMT_A8R8G8B8;
};
