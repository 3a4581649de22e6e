// The renderer side of the resource manager: device creation, loss and re-creation, textured quads, frame rate.
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "framework/render/IMResourceManager.h"

namespace {

constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The XYZRHW | DIFFUSE | TEX1 layout, 28 bytes.
using QuadVertex = platform::d3d9::FanVertex;
constexpr UINT kQuadBytes = 4 * sizeof(QuadVertex);

// Distance of (px, py) from the line through (ax, ay) and (bx, by).
float DistanceToLine(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax;
    const float dy = by - ay;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f) return 0.0f;
    return std::fabs(dx * (py - ay) - dy * (px - ax)) / length;
}

}  // namespace

int IMResourceManager::CreateDevice(HWND hwnd, bool windowed, int width, int height, int refresh)
{
    if (m_d3d == nullptr) {
        m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (m_d3d == nullptr) throw std::runtime_error("Can't init Direct3D");
    }
    D3DDISPLAYMODE mode{};
    if (FAILED(m_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) {
        throw std::runtime_error("Can't init DisplayMode");
    }
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.BackBufferCount = 3;
    params.MultiSampleType = D3DMULTISAMPLE_NONE;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = nullptr;
    params.Windowed = windowed ? TRUE : FALSE;
    params.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    if (windowed) {
        RECT client{0, 0, width, height};
        if (!GetClientRect(hwnd, &client)) client = RECT{0, 0, width, height};
        m_width = client.right - client.left;
        m_height = client.bottom - client.top;
        params.FullScreen_RefreshRateInHz = 0;
    } else {
        m_width = width;
        m_height = height;
        m_refresh = refresh;
        params.FullScreen_RefreshRateInHz = static_cast<UINT>(refresh);
    }
    params.BackBufferWidth = static_cast<UINT>(m_width);
    params.BackBufferHeight = static_cast<UINT>(m_height);
    m_windowed = windowed;

    if (m_quad != nullptr) m_quad->Release();
    if (m_device != nullptr) m_device->Release();
    m_quad = nullptr;
    m_device = nullptr;
    if (FAILED(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                   &params, &m_device))) {
        m_device = nullptr;
        return 1;
    }
    // Every draw needs the quad buffer, so a device without one is no device.
    if (FAILED(m_device->CreateVertexBuffer(kQuadBytes, 0, kQuadFvf, D3DPOOL_SYSTEMMEM, &m_quad, nullptr))) {
        m_quad = nullptr;
        m_device->Release();
        m_device = nullptr;
        return 1;
    }
    m_lost = false;
    return 0;
}

bool IMResourceManager::IsDeviceLost()
{
    if (m_lost) return true;
    if (m_device == nullptr || m_device->TestCooperativeLevel() != D3D_OK) m_lost = true;
    return m_lost;
}

bool IMResourceManager::ResetDevice()
{
    for (std::size_t handle = 0; handle < m_textures.size(); ++handle) ReleaseDeviceTexture(static_cast<int>(handle));
    if (m_lost) {
        // A display that is not back yet leaves the device lost; the next paint tries again.
        try {
            m_lost = CreateDevice(m_hwnd, m_windowed, m_width, m_height, m_refresh) != 0;
        } catch (const std::exception& e) {
            OutputDebugStringA((std::string("device re-creation failed: ") + e.what() + "\n").c_str());
            m_lost = true;
        }
    }
    return !m_lost;
}

long IMResourceManager::DrawTexture(int handle, const RECT* destination, const RECT* source, D3DCOLOR colour,
                                    float angle)
{
    IMTextureEntry* entry = Entry(handle);
    if (entry == nullptr || destination == nullptr || m_device == nullptr || m_quad == nullptr) return 0;
    if (entry->m_texture == nullptr) RestoreTexture(handle);
    if (entry->m_texture == nullptr) return 0;
    const RECT src = source != nullptr ? *source : entry->m_image;
    const RECT& dst = *destination;
    if (dst.left >= dst.right || dst.top >= dst.bottom) return 0;

    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    m_device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    m_device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    m_device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    m_device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    m_device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);

    void* bytes = nullptr;
    if (FAILED(m_quad->Lock(0, kQuadBytes, &bytes, 0))) return 0;
    QuadVertex quad[4];
    for (QuadVertex& q : quad) {
        q.z = 0.0f;
        q.rhw = 1.0f;
        q.diffuse = colour;
    }
    const float surfaceW = static_cast<float>(entry->m_surfaceWidth);
    const float surfaceH = static_cast<float>(entry->m_surfaceHeight);
    const float ox = static_cast<float>(m_originX);
    const float oy = static_cast<float>(m_originY);
    if (angle == 0.0f) {
        const float left = ox + static_cast<float>(dst.left) - 0.5f;
        const float top = oy + static_cast<float>(dst.top) - 0.5f;
        const float right = ox + static_cast<float>(dst.right) - 0.5f;
        const float bottom = oy + static_cast<float>(dst.bottom) - 0.5f;
        const float u0 = static_cast<float>(src.left) / surfaceW;
        const float u1 = static_cast<float>(src.right) / surfaceW;
        const float v0 = static_cast<float>(src.top) / surfaceH;
        const float v1 = static_cast<float>(src.bottom) / surfaceH;
        quad[0].x = left, quad[0].y = top, quad[0].u = u0, quad[0].v = v0;
        quad[1].x = right, quad[1].y = top, quad[1].u = u1, quad[1].v = v0;
        quad[2].x = right, quad[2].y = bottom, quad[2].u = u1, quad[2].v = v1;
        quad[3].x = left, quad[3].y = bottom, quad[3].u = u0, quad[3].v = v1;
    } else {
        const float cx = (static_cast<float>(dst.left) + static_cast<float>(dst.right)) / 2.0f;
        const float cy = (static_cast<float>(dst.top) + static_cast<float>(dst.bottom)) / 2.0f;
        const float cosA = std::cos(angle);
        const float sinA = std::sin(angle);
        const float corners[4][2] = {{static_cast<float>(dst.left), static_cast<float>(dst.top)},
                                     {static_cast<float>(dst.right), static_cast<float>(dst.top)},
                                     {static_cast<float>(dst.right), static_cast<float>(dst.bottom)},
                                     {static_cast<float>(dst.left), static_cast<float>(dst.bottom)}};
        float rx[4];
        float ry[4];
        for (int i = 0; i < 4; ++i) {
            const float x = corners[i][0] - cx;
            const float y = corners[i][1] - cy;
            rx[i] = cx + x * cosA - y * sinA;
            ry[i] = cy + x * sinA + y * cosA;
        }
        const float destW = static_cast<float>(dst.right - dst.left);
        const float destH = static_cast<float>(dst.bottom - dst.top);
        const float srcW = static_cast<float>(src.right - src.left);
        const float srcH = static_cast<float>(src.bottom - src.top);
        for (int i = 0; i < 4; ++i) {
            const float toLeft = DistanceToLine(rx[i], ry[i], rx[0], ry[0], rx[3], ry[3]);
            const float toTop = DistanceToLine(rx[i], ry[i], rx[0], ry[0], rx[1], ry[1]);
            quad[i].x = ox + rx[i] - 0.5f;
            quad[i].y = oy + ry[i] - 0.5f;
            quad[i].u = srcW * toLeft / (surfaceW * destW);
            quad[i].v = srcH * toTop / (surfaceH * destH);
        }
    }
    std::memcpy(bytes, quad, sizeof quad);
    m_quad->Unlock();

    m_device->SetVertexShader(nullptr);
    m_device->SetFVF(kQuadFvf);
    m_device->SetStreamSource(0, m_quad, 0, sizeof(QuadVertex));
    m_device->SetTexture(0, entry->m_texture);
    m_device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    return 0;
}

void IMResourceManager::WriteFrameRate()
{
    // 64-bit, and no division when no time has passed.
    const DWORD elapsed = timeGetTime() - m_startTime;
    const unsigned long long rate = elapsed == 0 ? 0 : static_cast<unsigned long long>(m_frames) * 1000 / elapsed;
    OutputDebugStringW((L"FPS: " + std::to_wstring(rate) + L"\n").c_str());
}
