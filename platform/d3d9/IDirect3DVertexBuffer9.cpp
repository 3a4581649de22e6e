#include "platform/d3d9/IDirect3DVertexBuffer9.h"

IDirect3DVertexBuffer9::IDirect3DVertexBuffer9(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : m_usage(usage), m_fvf(fvf), m_pool(pool), m_bytes(length)
{
}

HRESULT IDirect3DVertexBuffer9::Lock(UINT offset, UINT size, void** data, DWORD)
{
    if (data == nullptr || m_locked || offset > m_bytes.size()) return D3DERR_INVALIDCALL;
    // Size 0 locks the rest of the buffer.
    if (size != 0 && size > m_bytes.size() - offset) return D3DERR_INVALIDCALL;
    m_locked = true;
    *data = m_bytes.data() + offset;
    return D3D_OK;
}

HRESULT IDirect3DVertexBuffer9::Unlock()
{
    if (!m_locked) return D3DERR_INVALIDCALL;
    m_locked = false;
    return D3D_OK;
}

HRESULT IDirect3DVertexBuffer9::GetDesc(D3DVERTEXBUFFER_DESC* desc) const
{
    if (desc == nullptr) return D3DERR_INVALIDCALL;
    *desc = D3DVERTEXBUFFER_DESC{D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, m_usage, m_pool,
                                 static_cast<UINT>(m_bytes.size()), m_fvf};
    return D3D_OK;
}
