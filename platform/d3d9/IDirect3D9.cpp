#include "platform/d3d9/IDirect3D9.h"

#include "platform/d3d9/IDirect3DDevice9.h"
#include "platform/d3d9/SoftwareDeviceControl.h"

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION || platform::SoftwareDeviceControl::Direct3DCreateFails()) return nullptr;
    return new IDirect3D9;
}

HRESULT IDirect3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) const
{
    if (adapter != D3DADAPTER_DEFAULT || mode == nullptr) return D3DERR_INVALIDCALL;
    if (platform::SoftwareDeviceControl::DisplayModeFails()) return D3DERR_NOTAVAILABLE;
    *mode = D3DDISPLAYMODE{800, 600, 75, D3DFMT_X8R8G8B8};
    return D3D_OK;
}

HRESULT IDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS* params,
                                 IDirect3DDevice9** device)
{
    if (device == nullptr) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != D3DADAPTER_DEFAULT || params == nullptr) return D3DERR_INVALIDCALL;
    if (params->BackBufferFormat != D3DFMT_A8R8G8B8 && params->BackBufferFormat != D3DFMT_X8R8G8B8) {
        return D3DERR_NOTAVAILABLE;
    }
    const UINT width = params->BackBufferWidth;
    const UINT height = params->BackBufferHeight;
    if (width == 0 || height == 0 || width > 8192 || height > 8192) return D3DERR_INVALIDCALL;
    if (platform::SoftwareDeviceControl::TakeDeviceCreationFailure()) return D3DERR_NOTAVAILABLE;
    *device = new IDirect3DDevice9(static_cast<int>(width), static_cast<int>(height));
    return D3D_OK;
}
