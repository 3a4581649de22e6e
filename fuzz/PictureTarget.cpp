// Pictures as the resource manager reads them from memory: PNG, else JPEG, into a texture of the software device;
// and PNG into a block of its own, as the skin is decoded ahead of the device.
#include <new>

#include "framework/render/ImageLoading.h"
#include "fuzz/FuzzTarget.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

// Made once and kept for the whole run, as the program keeps its device.
IDirect3DDevice9* Device()
{
    static IDirect3D9* const d3d = [] {
        platform::UseHeadless();
        return Direct3DCreate9(D3D_SDK_VERSION);
    }();
    static IDirect3DDevice9* const device = [] {
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = 64;
        params.BackBufferHeight = 64;
        params.BackBufferFormat = D3DFMT_A8R8G8B8;
        IDirect3DDevice9* made = nullptr;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &params, &made);
        return made;
    }();
    return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IDirect3DTexture9* texture = nullptr;
    int width = 0;
    int height = 0;
    const auto bytes = static_cast<unsigned>(size);
    try {
        if (LoadPngFromMemory(Device(), data, bytes, &texture, &width, &height) ||
            LoadJpegFromMemory(Device(), data, bytes, &texture, &width, &height)) {
            texture->Release();
        }
    } catch (const std::bad_alloc&) {
        // The device's video memory ran out: the loaders' documented way to say so.
    }
    DecodedPicture picture;
    DecodePngFromMemory(data, bytes, &picture);
    return 0;
}
