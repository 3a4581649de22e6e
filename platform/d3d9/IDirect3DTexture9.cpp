#include "platform/d3d9/IDirect3DTexture9.h"

#include "platform/d3d9/SoftwareDeviceControl.h"
#include "platform/win/User.h"

IDirect3DTexture9::IDirect3DTexture9(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                     D3DPOOL pool)
    : m_width(width), m_height(height), m_levels(levels), m_usage(usage), m_format(format), m_pool(pool),
      m_dirty{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)},
      m_bits(static_cast<std::size_t>(width) * height * 4)
{
    platform::SoftwareDeviceControl::CountTexture(1);
}

IDirect3DTexture9::~IDirect3DTexture9()
{
    if (m_pool == D3DPOOL_DEFAULT) platform::SoftwareDeviceControl::ReturnVideoMemory(m_bits.size());
    platform::SoftwareDeviceControl::CountTexture(-1);
}

HRESULT IDirect3DTexture9::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (level != 0 || locked == nullptr || m_locked) return D3DERR_INVALIDCALL;
    const INT pitch = static_cast<INT>(m_width * 4);
    std::uint8_t* bits = m_bits.data();
    if (rect != nullptr) {
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            static_cast<UINT>(rect->right) > m_width || static_cast<UINT>(rect->bottom) > m_height) {
            return D3DERR_INVALIDCALL;
        }
        bits += static_cast<std::size_t>(rect->top) * static_cast<std::size_t>(pitch) +
                static_cast<std::size_t>(rect->left) * 4;
    }
    m_locked = true;
    if ((flags & (D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE)) == 0) AddDirtyRect(rect);
    locked->Pitch = pitch;
    locked->pBits = bits;
    return D3D_OK;
}

HRESULT IDirect3DTexture9::UnlockRect(UINT level)
{
    if (level != 0 || !m_locked) return D3DERR_INVALIDCALL;
    m_locked = false;
    return D3D_OK;
}

HRESULT IDirect3DTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const
{
    if (desc == nullptr || level >= m_levels) return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{m_format, D3DRTYPE_SURFACE, m_usage, m_pool, D3DMULTISAMPLE_NONE, 0,
                            m_width >> level != 0 ? m_width >> level : 1, m_height >> level != 0 ? m_height >> level : 1};
    return D3D_OK;
}

HRESULT IDirect3DTexture9::AddDirtyRect(const RECT* rect)
{
    const RECT whole{0, 0, static_cast<LONG>(m_width), static_cast<LONG>(m_height)};
    RECT area = whole;
    if (rect != nullptr) IntersectRect(&area, rect, &whole);
    UnionRect(&m_dirty, &m_dirty, &area);
    return D3D_OK;
}
