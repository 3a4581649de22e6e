// A vertex buffer of the software device: plain bytes that DrawPrimitive reads.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/D3D9Types.h"
#include "platform/d3d9/D3DObject.h"

class IDirect3DVertexBuffer9 : public platform::d3d9::D3DObject {
public:
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) const;

    const std::uint8_t* Bytes() const { return m_bytes.data(); }
    UINT Size() const { return static_cast<UINT>(m_bytes.size()); }

private:
    friend class IDirect3DDevice9;
    IDirect3DVertexBuffer9(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

    DWORD m_usage;
    DWORD m_fvf;
    D3DPOOL m_pool;
    bool m_locked = false;
    std::vector<std::uint8_t> m_bytes;
};
