// The Direct3D 9 object: one adapter whose devices are the software device.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "platform/d3d9/D3DObject.h"

class IDirect3DDevice9;

class IDirect3D9 : public platform::d3d9::D3DObject {
public:
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) const;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device);

private:
    friend IDirect3D9* Direct3DCreate9(UINT sdkVersion);
    IDirect3D9() = default;
};

// Null when the SDK version is not the one this layer implements (or a test made creation fail).
IDirect3D9* Direct3DCreate9(UINT sdkVersion);
