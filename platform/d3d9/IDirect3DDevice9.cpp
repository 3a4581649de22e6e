#include "platform/d3d9/IDirect3DDevice9.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/core/Backend.h"
#include "platform/d3d9/IDirect3DTexture9.h"
#include "platform/d3d9/IDirect3DVertexBuffer9.h"
#include "platform/d3d9/SoftwareDeviceControl.h"
#include "platform/win/User.h"

namespace {

constexpr DWORD kFanFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

UINT FullChainLevels(UINT width, UINT height)
{
    UINT levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++levels;
    }
    return levels;
}

}  // namespace

IDirect3DDevice9::IDirect3DDevice9(int width, int height)
    : m_width(width), m_height(height), m_backBuffer(static_cast<std::size_t>(width) * height * 4),
      m_generation(platform::SoftwareDeviceControl::Generation()),
      m_viewport{0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f},
      m_scissor{0, 0, width, height}
{
    // Direct3D's defaults for the states the pipeline reads.
    m_renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    m_renderStates[D3DRS_ALPHABLENDENABLE] = FALSE;
    m_renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    m_renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    m_stageStates[D3DTSS_COLOROP] = D3DTOP_MODULATE;
    m_stageStates[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    m_stageStates[D3DTSS_COLORARG2] = D3DTA_DIFFUSE;
    m_stageStates[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    m_stageStates[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    m_stageStates[D3DTSS_ALPHAARG2] = D3DTA_DIFFUSE;
    m_samplerStates[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    m_samplerStates[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    m_samplerStates[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    m_samplerStates[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    platform::SoftwareDeviceControl::CountDevice(1);
}

IDirect3DDevice9::~IDirect3DDevice9()
{
    if (m_texture != nullptr) m_texture->Release();
    if (m_stream != nullptr) m_stream->Release();
    platform::SoftwareDeviceControl::CountDevice(-1);
}

bool IDirect3DDevice9::IsLost() const { return m_generation != platform::SoftwareDeviceControl::Generation(); }

HRESULT IDirect3DDevice9::TestCooperativeLevel() const
{
    if (!IsLost()) return D3D_OK;
    return platform::SoftwareDeviceControl::DisplayAvailable() ? D3DERR_DEVICENOTRESET : D3DERR_DEVICELOST;
}

HRESULT IDirect3DDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DTexture9** texture, HANDLE*)
{
    if (texture == nullptr) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize) return D3DERR_INVALIDCALL;
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
    const UINT chain = FullChainLevels(width, height);
    if (levels == 0 || levels > chain) levels = chain;
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    if (pool == D3DPOOL_DEFAULT && !platform::SoftwareDeviceControl::ReserveVideoMemory(bytes)) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    try {
        *texture = new IDirect3DTexture9(width, height, levels, usage, format, pool);
    } catch (const std::bad_alloc&) {
        if (pool == D3DPOOL_DEFAULT) platform::SoftwareDeviceControl::ReturnVideoMemory(bytes);
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer9** buffer, HANDLE*)
{
    if (buffer == nullptr) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0) return D3DERR_INVALIDCALL;
    *buffer = new IDirect3DVertexBuffer9(length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD)
{
    if ((flags & D3DCLEAR_TARGET) == 0) return D3D_OK;
    const platform::d3d9::ClipRect area = DrawableArea();
    auto fill = [&](int x0, int y0, int x1, int y1) {
        x0 = std::max(x0, area.left);
        y0 = std::max(y0, area.top);
        x1 = std::min(x1, area.right);
        y1 = std::min(y1, area.bottom);
        if (x0 >= x1 || y0 >= y1) return;
        for (int y = y0; y < y1; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(m_backBuffer.data() + static_cast<std::size_t>(y) * m_width * 4);
            std::fill(row + x0, row + x1, color);
        }
    };
    if (count == 0 || rects == nullptr) {
        fill(area.left, area.top, area.right, area.bottom);
    } else {
        for (DWORD i = 0; i < count; ++i) fill(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    }
    return D3D_OK;
}

platform::d3d9::ClipRect IDirect3DDevice9::DrawableArea() const
{
    platform::d3d9::ClipRect area{
        static_cast<int>(std::min<DWORD>(m_viewport.X, static_cast<DWORD>(m_width))),
        static_cast<int>(std::min<DWORD>(m_viewport.Y, static_cast<DWORD>(m_height))),
        static_cast<int>(std::min<DWORD>(m_viewport.X + m_viewport.Width, static_cast<DWORD>(m_width))),
        static_cast<int>(std::min<DWORD>(m_viewport.Y + m_viewport.Height, static_cast<DWORD>(m_height)))};
    if (m_renderStates[D3DRS_SCISSORTESTENABLE] != FALSE) {
        area.left = std::max<int>(area.left, m_scissor.left);
        area.top = std::max<int>(area.top, m_scissor.top);
        area.right = std::min<int>(area.right, m_scissor.right);
        area.bottom = std::min<int>(area.bottom, m_scissor.bottom);
    }
    return area;
}

HRESULT IDirect3DDevice9::BeginScene()
{
    if (m_inScene) return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::EndScene()
{
    if (!m_inScene) return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::Present(const RECT* source, const RECT*, HWND, const void*)
{
    if (IsLost()) return D3DERR_DEVICELOST;
    // The source rectangle is all that changed: the backend sends only that.
    RECT area{0, 0, m_width, m_height};
    if (source != nullptr) IntersectRect(&area, source, &area);
    platform::CurrentBackend().Present(m_backBuffer.data(), m_width, m_height, m_width * 4,
                                       source != nullptr ? &area : nullptr);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetViewport(const D3DVIEWPORT9* viewport)
{
    if (viewport == nullptr) return D3DERR_INVALIDCALL;
    if (viewport->X > static_cast<DWORD>(m_width) || viewport->Y > static_cast<DWORD>(m_height) ||
        viewport->Width > static_cast<DWORD>(m_width) - viewport->X ||
        viewport->Height > static_cast<DWORD>(m_height) - viewport->Y) {
        return D3DERR_INVALIDCALL;
    }
    m_viewport = *viewport;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetScissorRect(const RECT* rect)
{
    if (rect == nullptr || rect->left > rect->right || rect->top > rect->bottom) return D3DERR_INVALIDCALL;
    m_scissor = *rect;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetScissorRect(RECT* rect) const
{
    if (rect == nullptr) return D3DERR_INVALIDCALL;
    *rect = m_scissor;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetViewport(D3DVIEWPORT9* viewport) const
{
    if (viewport == nullptr) return D3DERR_INVALIDCALL;
    *viewport = m_viewport;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (state >= m_renderStates.size()) return D3DERR_INVALIDCALL;
    m_renderStates[state] = value;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    // One stage is all the framework uses.
    if (stage != 0 || type >= m_stageStates.size()) return D3DERR_INVALIDCALL;
    m_stageStates[type] = value;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (sampler != 0 || type >= m_samplerStates.size()) return D3DERR_INVALIDCALL;
    m_samplerStates[type] = value;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetVertexShader(IDirect3DVertexShader9* shader)
{
    // Only the fixed pipeline exists.
    return shader == nullptr ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DDevice9::SetFVF(DWORD fvf)
{
    m_fvf = fvf;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    if (stream != 0) return D3DERR_INVALIDCALL;
    if (buffer != nullptr) buffer->AddRef();
    if (m_stream != nullptr) m_stream->Release();
    m_stream = buffer;
    m_streamOffset = offset;
    m_streamStride = stride;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTexture(DWORD stage, IDirect3DTexture9* texture)
{
    if (stage != 0) return D3DERR_INVALIDCALL;
    if (texture != nullptr) texture->AddRef();
    if (m_texture != nullptr) m_texture->Release();
    m_texture = texture;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    using platform::d3d9::FanVertex;
    if (type != D3DPT_TRIANGLEFAN || m_fvf != kFanFvf || m_stream == nullptr ||
        m_streamStride != sizeof(FanVertex) || primitiveCount == 0) {
        return D3DERR_INVALIDCALL;
    }
    const std::size_t vertexCount = static_cast<std::size_t>(primitiveCount) + 2;
    const std::size_t first = m_streamOffset + static_cast<std::size_t>(startVertex) * sizeof(FanVertex);
    if (first > m_stream->Size() || vertexCount > (m_stream->Size() - first) / sizeof(FanVertex)) {
        return D3DERR_INVALIDCALL;
    }
    FanVertex stackCopy[4];
    std::vector<FanVertex> heapCopy;
    FanVertex* vertices = stackCopy;
    if (vertexCount > 4) {
        heapCopy.resize(vertexCount);
        vertices = heapCopy.data();
    }
    std::memcpy(vertices, m_stream->Bytes() + first, vertexCount * sizeof(FanVertex));
    platform::SoftwareDeviceControl::RecordDraw(vertices, static_cast<int>(vertexCount));

    platform::d3d9::PipelineState state;
    state.blend = m_renderStates[D3DRS_ALPHABLENDENABLE] != FALSE;
    state.cull = static_cast<D3DCULL>(m_renderStates[D3DRS_CULLMODE]);
    state.minLinear = m_samplerStates[D3DSAMP_MINFILTER] == D3DTEXF_LINEAR;
    state.magLinear = m_samplerStates[D3DSAMP_MAGFILTER] == D3DTEXF_LINEAR;

    platform::d3d9::SampledTexture texture{nullptr, 1, 1, 4, true};
    if (m_texture != nullptr) {
        texture = {m_texture->Bits(), static_cast<int>(m_texture->Width()), static_cast<int>(m_texture->Height()),
                   static_cast<int>(m_texture->Width() * 4), m_texture->Format() == D3DFMT_X8R8G8B8};
    }
    const platform::d3d9::RenderTarget target{m_backBuffer.data(), m_width, m_height, m_width * 4};
    m_pipeline.Draw(target, DrawableArea(), texture, state, vertices, static_cast<int>(vertexCount));
    // What the texture held has now been drawn: later changes are new.
    if (m_texture != nullptr) m_texture->ClearDirtyRect();
    return D3D_OK;
}
