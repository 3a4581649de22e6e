// PNG decoding with libpng straight into the rows of a locked texture, or into a block of its own.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "framework/render/ImageLoading.h"
#include "platform/win/Kernel.h"

namespace {

constexpr std::size_t kSignatureBytes = 8;

struct MemoryReader {
    const png_byte* data;
    std::size_t size;
    std::size_t position;
};

// What a decode holds; it lives outside the frame that libpng jumps back to, so it is read from memory afterwards.
struct DecodeState {
    IDirect3DTexture9* texture = nullptr;
    bool locked = false;
    png_bytep* rows = nullptr;
    platform::ZeroPages pixels;
};

[[noreturn]] void PngErrorHandler(png_structp png, png_const_charp message)
{
    OutputDebugStringA((std::string("libpng error: ") + message + "\n").c_str());
    png_longjmp(png, 1);
}

void PngWarningHandler(png_structp, png_const_charp message)
{
    OutputDebugStringA((std::string("libpng warning: ") + message + "\n").c_str());
}

void PngReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->size - reader->position) png_error(png, "read past the end of the data");
    std::memcpy(out, reader->data + reader->position, length);
    reader->position += length;
}

void ReleaseDecode(DecodeState& state)
{
    std::free(state.rows);
    state.rows = nullptr;
    state.pixels = platform::ZeroPages();
    if (state.texture != nullptr) {
        if (state.locked) state.texture->UnlockRect(0);
        state.texture->Release();
    }
    state.texture = nullptr;
    state.locked = false;
}

// Reads the header and sets the transforms that make every row four bytes a pixel, B, G, R, A; answers the sizes.
// Runs inside the caller's setjmp frame.
void ReadHeader(png_structp png, png_infop info, png_uint_32* w, png_uint_32* h)
{
    png_set_sig_bytes(png, static_cast<int>(kSignatureBytes));
    // A size no texture can take fails in the header, before any row is buffered.
    png_set_user_limits(png, IDirect3DDevice9::kMaxTextureSize, IDirect3DDevice9::kMaxTextureSize);
    png_read_info(png, info);
    int depth = 0;
    int colour = 0;
    png_get_IHDR(png, info, w, h, &depth, &colour, nullptr, nullptr, nullptr);

    if (depth == 16) png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE && depth <= 8) png_set_expand(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_color_16p background = nullptr;
    if (png_get_bKGD(png, info, &background) != 0) {
        png_set_background(png, background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    }
    double gamma = 0.0;
    if (png_get_gAMA(png, info, &gamma) != 0) png_set_gamma(png, 2.2, gamma);

    png_read_update_info(png, info);
    png_get_IHDR(png, info, w, h, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Every row must arrive as four bytes per pixel, or it would not fit the texture's rows.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(*w) * 4) png_error(png, "unexpected row layout");
}

// Points `state->rows` at `h` rows of `pitch` bytes from `bits`, reads the image into them and the end.
void ReadRows(png_structp png, DecodeState* state, png_bytep bits, std::ptrdiff_t pitch, png_uint_32 h)
{
    state->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
    if (state->rows == nullptr) png_error(png, "Visual PNG: out of memory");
    for (png_uint_32 y = 0; y < h; ++y) state->rows[y] = bits + static_cast<std::ptrdiff_t>(y) * pitch;
    png_read_image(png, state->rows);
    png_read_end(png, nullptr);
}

// The part that libpng may jump out of: no object with a destructor lives in this frame.
bool DecodeRows(IDirect3DDevice9* device, png_structp png, png_infop info, DecodeState* state, int* width,
                int* height)
{
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_uint_32 w = 0;
    png_uint_32 h = 0;
    ReadHeader(png, info, &w, &h);
    if (!CreatePowerOfTwoTexture(device, &state->texture, static_cast<int>(w), static_cast<int>(h),
                                 D3DFMT_A8R8G8B8)) {
        return false;
    }
    D3DLOCKED_RECT locked{};
    if (FAILED(state->texture->LockRect(0, &locked, nullptr, 0))) return false;
    state->locked = true;
    ReadRows(png, state, static_cast<png_bytep>(locked.pBits), locked.Pitch, h);
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// As DecodeRows, into packed rows of memory of its own (`state->pixels`) instead of a texture.
bool DecodePacked(png_structp png, png_infop info, DecodeState* state, int* width, int* height)
{
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_uint_32 w = 0;
    png_uint_32 h = 0;
    ReadHeader(png, info, &w, &h);
    const std::size_t pitch = static_cast<std::size_t>(w) * 4;
    bool allocated = true;
    try {
        state->pixels = platform::ZeroPages(pitch * h);
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    if (!allocated) png_error(png, "Visual PNG: out of memory");
    ReadRows(png, state, state->pixels.data(), static_cast<std::ptrdiff_t>(pitch), h);
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// Runs `decode(png, info, state)` over PNG data in memory with the reader installed. On success what the decode
// made is left in `state` (the row pointers are freed); on failure or a throw everything it held is released.
template <class Decode>
bool DecodeFromMemory(const void* data, unsigned size, DecodeState* state, Decode decode)
{
    const auto* bytes = static_cast<const png_byte*>(data);
    if (bytes == nullptr || size < kSignatureBytes || png_sig_cmp(bytes, 0, kSignatureBytes) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorHandler, PngWarningHandler);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    MemoryReader reader{bytes, size, kSignatureBytes};
    png_set_read_fn(png, &reader, PngReadFromMemory);
    bool ok = false;
    try {
        ok = decode(png, info, state);
    } catch (...) {
        ReleaseDecode(*state);
        png_destroy_read_struct(&png, &info, nullptr);
        throw;
    }
    if (ok) {
        std::free(state->rows);
        state->rows = nullptr;
    } else {
        ReleaseDecode(*state);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

}  // namespace

bool LoadPngFromMemory(IDirect3DDevice9* device, const void* data, unsigned size, IDirect3DTexture9** texture,
                       int* width, int* height)
{
    *texture = nullptr;
    DecodeState state;
    const bool ok = DecodeFromMemory(data, size, &state, [&](png_structp png, png_infop info, DecodeState* s) {
        return DecodeRows(device, png, info, s, width, height);
    });
    if (!ok) return false;
    state.texture->UnlockRect(0);
    *texture = state.texture;
    return true;
}

bool DecodePngFromMemory(const void* data, unsigned size, DecodedPicture* picture)
{
    *picture = DecodedPicture{};
    DecodeState state;
    const bool ok = DecodeFromMemory(data, size, &state, [&](png_structp png, png_infop info, DecodeState* s) {
        return DecodePacked(png, info, s, &picture->width, &picture->height);
    });
    if (!ok) return false;
    picture->pixels = std::move(state.pixels);
    return true;
}

bool LoadPngFromResource(IDirect3DDevice9* device, WORD id, HMODULE module, IDirect3DTexture9** texture, int* width,
                         int* height)
{
    return LoadResourceWith(LoadPngFromMemory, device, id, module, texture, width, height);
}

bool LoadPngFromFile(IDirect3DDevice9* device, const std::wstring& path, IDirect3DTexture9** texture, int* width,
                     int* height)
{
    return LoadFileWith(LoadPngFromMemory, device, path, texture, width, height);
}
