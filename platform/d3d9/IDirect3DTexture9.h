// A texture of the software device: level 0 is a CPU buffer of B, G, R, A bytes, pitch = width x 4. A new texture
// reads zero everywhere, and a page of it takes memory only once something writes to it.
#pragma once

#include <cstdint>

#include "platform/core/ZeroPages.h"
#include "platform/d3d9/D3D9Types.h"
#include "platform/d3d9/D3DObject.h"

class IDirect3DTexture9 : public platform::d3d9::D3DObject {
public:
    // Only level 0 holds pixels; the other levels of the chain are counted but never sampled.
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(UINT level);
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
    // Marks part of level 0 as changed (null: all of it); a lock does so by itself for what it covers unless it is
    // read-only or asks for D3DLOCK_NO_DIRTY_UPDATE.
    HRESULT AddDirtyRect(const RECT* rect);
    // What changed since the device last drew with the texture; empty when nothing did.
    const RECT& DirtyRect() const { return m_dirty; }
    DWORD GetLevelCount() const { return m_levels; }

    // For the device's pipeline.
    const std::uint8_t* Bits() const { return m_bits.data(); }
    UINT Width() const { return m_width; }
    UINT Height() const { return m_height; }
    D3DFORMAT Format() const { return m_format; }

private:
    friend class IDirect3DDevice9;
    IDirect3DTexture9(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~IDirect3DTexture9() override;
    // The device has drawn with what the texture holds now.
    void ClearDirtyRect() { m_dirty = RECT{0, 0, 0, 0}; }

    UINT m_width;
    UINT m_height;
    UINT m_levels;
    DWORD m_usage;
    D3DFORMAT m_format;
    D3DPOOL m_pool;
    bool m_locked = false;
    RECT m_dirty;
    platform::ZeroPages m_bits;
};
