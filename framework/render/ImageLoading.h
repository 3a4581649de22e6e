// Decoding PNG (libpng) and JPEG (libjpeg) pictures from memory, resources and files into A8R8G8B8 textures (and PNG
// from memory into a block of its own, for decoding before there is a device).
//
// Every decoded picture lands in the top-left corner of level 0 of a texture whose sizes are the picture's rounded up
// to powers of two. The texture, width and height are outputs; the result says whether a texture was made and
// filled. Damaged, truncated or foreign data give false and leave no texture. Lack of video memory is thrown as
// std::bad_alloc, after everything the decode held has been freed.
#pragma once

#include <string>

#include "platform/core/ZeroPages.h"
#include "platform/d3d9/D3D9.h"
#include "platform/win/Windows.h"

bool CreatePowerOfTwoTexture(IDirect3DDevice9* device, IDirect3DTexture9** texture, int width, int height,
                             D3DFORMAT format);

bool LoadPngFromMemory(IDirect3DDevice9* device, const void* data, unsigned size, IDirect3DTexture9** texture,
                       int* width, int* height);
// A picture decoded without a device: its rows packed one after another, four bytes a pixel as the textures hold
// them, which is the layout of a texture's system-memory copy.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    platform::ZeroPages pixels;
};

// Needs no device, so it may run on any thread. False, with nothing held, for data that is not a whole PNG.
bool DecodePngFromMemory(const void* data, unsigned size, DecodedPicture* picture);

bool LoadPngFromResource(IDirect3DDevice9* device, WORD id, HMODULE module, IDirect3DTexture9** texture, int* width,
                         int* height);
bool LoadPngFromFile(IDirect3DDevice9* device, const std::wstring& path, IDirect3DTexture9** texture, int* width,
                     int* height);

bool LoadJpegFromMemory(IDirect3DDevice9* device, const void* data, unsigned size, IDirect3DTexture9** texture,
                        int* width, int* height);
bool LoadJpegFromResource(IDirect3DDevice9* device, WORD id, HMODULE module, IDirect3DTexture9** texture, int* width,
                          int* height);
bool LoadJpegFromFile(IDirect3DDevice9* device, const std::wstring& path, IDirect3DTexture9** texture, int* width,
                      int* height);

// PNG from the file, else JPEG from the file.
bool LoadTextureFromFile(IDirect3DDevice9* device, const std::wstring& path, IDirect3DTexture9** texture, int* width,
                         int* height);

// The resource and file loaders of both formats: find the bytes, then run the format's memory loader on them.
using MemoryLoader = bool (*)(IDirect3DDevice9*, const void*, unsigned, IDirect3DTexture9**, int*, int*);
bool LoadResourceWith(MemoryLoader loader, IDirect3DDevice9* device, WORD id, HMODULE module,
                      IDirect3DTexture9** texture, int* width, int* height);
bool LoadFileWith(MemoryLoader loader, IDirect3DDevice9* device, const std::wstring& path,
                  IDirect3DTexture9** texture, int* width, int* height);
