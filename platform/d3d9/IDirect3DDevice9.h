// The software Direct3D 9 device: an A8R8G8B8 back buffer, the fixed pipeline of TexturedFan, and Present to the
// backend. It becomes lost when the test controls (SoftwareDeviceControl) say the display was taken away.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/d3d9/D3D9Types.h"
#include "platform/d3d9/D3DObject.h"
#include "platform/d3d9/TexturedFan.h"

class IDirect3DTexture9;
class IDirect3DVertexBuffer9;
struct IDirect3DVertexShader9;

class IDirect3DDevice9 : public platform::d3d9::D3DObject {
public:
    // The longest side of a texture the device makes: larger requests fail.
    static constexpr UINT kMaxTextureSize = 4096;

    HRESULT TestCooperativeLevel() const;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared);
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               HANDLE* shared);

    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT Present(const RECT* source, const RECT* destination, HWND overrideWindow, const void* dirtyRegion);

    HRESULT SetViewport(const D3DVIEWPORT9* viewport);
    HRESULT GetViewport(D3DVIEWPORT9* viewport) const;
    // While D3DRS_SCISSORTESTENABLE is set, Clear and DrawPrimitive touch only pixels inside this rectangle too.
    HRESULT SetScissorRect(const RECT* rect);
    HRESULT GetScissorRect(RECT* rect) const;

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader);
    HRESULT SetFVF(DWORD fvf);
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride);
    HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture);
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);

    // The back buffer, for tests and tools: B, G, R, A bytes, width x 4 per row.
    const std::uint8_t* BackBuffer() const { return m_backBuffer.data(); }
    int BackBufferWidth() const { return m_width; }
    int BackBufferHeight() const { return m_height; }

private:
    friend class IDirect3D9;
    IDirect3DDevice9(int width, int height);
    ~IDirect3DDevice9() override;
    bool IsLost() const;
    // The viewport, narrowed by the scissor rectangle while the scissor test is on.
    platform::d3d9::ClipRect DrawableArea() const;

    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_backBuffer;
    unsigned m_generation;  // the display generation the device was made in
    D3DVIEWPORT9 m_viewport;
    RECT m_scissor;
    bool m_inScene = false;

    std::array<DWORD, kD3DRenderStateCount> m_renderStates{};
    std::array<DWORD, kD3DTextureStageStateCount> m_stageStates{};
    std::array<DWORD, kD3DSamplerStateCount> m_samplerStates{};
    DWORD m_fvf = 0;
    IDirect3DVertexBuffer9* m_stream = nullptr;
    UINT m_streamOffset = 0;
    UINT m_streamStride = 0;
    IDirect3DTexture9* m_texture = nullptr;

    platform::d3d9::TexturedFan m_pipeline;
};
