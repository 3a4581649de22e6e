// Power-of-two texture creation and the loaders' shared helpers.
#include <fstream>
#include <iterator>
#include <new>

#include "framework/render/ImageLoading.h"
#include "platform/text/Utf8.h"

namespace {

// The smallest power of two that is at least `size`; 0 when there is none below 2^30.
unsigned PowerOfTwoAtLeast(int size)
{
    if (size <= 1) return 1;
    unsigned p = 1;
    while (p < static_cast<unsigned>(size)) {
        if (p >= (1u << 30)) return 0;
        p <<= 1;
    }
    return p;
}

}  // namespace

bool CreatePowerOfTwoTexture(IDirect3DDevice9* device, IDirect3DTexture9** texture, int width, int height,
                             D3DFORMAT format)
{
    if (texture == nullptr) return false;
    *texture = nullptr;
    if (device == nullptr) return false;
    const unsigned w = PowerOfTwoAtLeast(width);
    const unsigned h = PowerOfTwoAtLeast(height);
    if (w == 0 || h == 0) return false;
    const HRESULT hr = device->CreateTexture(w, h, 0, D3DUSAGE_DYNAMIC, format, D3DPOOL_DEFAULT, texture, nullptr);
    if (hr == D3DERR_OUTOFVIDEOMEMORY) throw std::bad_alloc();
    if (FAILED(hr)) {
        *texture = nullptr;
        return false;
    }
    return true;
}

bool LoadTextureFromFile(IDirect3DDevice9* device, const std::wstring& path, IDirect3DTexture9** texture, int* width,
                         int* height)
{
    return LoadPngFromFile(device, path, texture, width, height) ||
           LoadJpegFromFile(device, path, texture, width, height);
}

bool LoadResourceWith(MemoryLoader loader, IDirect3DDevice9* device, WORD id, HMODULE module,
                      IDirect3DTexture9** texture, int* width, int* height)
{
    *texture = nullptr;
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (resource == nullptr) return false;
    const DWORD bytes = SizeofResource(module, resource);
    HGLOBAL loaded = LoadResource(module, resource);
    const void* locked = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (locked == nullptr || bytes == 0) return false;
    return loader(device, locked, bytes, texture, width, height);
}

bool LoadFileWith(MemoryLoader loader, IDirect3DDevice9* device, const std::wstring& path,
                  IDirect3DTexture9** texture, int* width, int* height)
{
    *texture = nullptr;
    // Paths are UTF-8 on disk.
    std::ifstream file(platform::ToUtf8(path), std::ios::binary);
    if (!file) return false;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad() || bytes.empty()) return false;
    return loader(device, bytes.data(), static_cast<unsigned>(bytes.size()), texture, width, height);
}
