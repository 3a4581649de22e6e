// JPEG decoding with libjpeg, the fallback for data that is not PNG.
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <string>

#include "framework/render/ImageLoading.h"
#include "platform/win/Kernel.h"

namespace {

// What libjpeg may hold for the largest picture a texture takes: a coefficient per sample of four components.
// Beyond it the decode fails instead of buffering more.
constexpr long kDecoderMemory = static_cast<long>(IDirect3DDevice9::kMaxTextureSize) *
                                IDirect3DDevice9::kMaxTextureSize * 4 * sizeof(JCOEF) + (16L << 20);

// libjpeg's own error manager would end the process; this one reports and jumps back to the decode.
struct JpegErrorManager {
    jpeg_error_mgr standard;
    std::jmp_buf jump;
};

// libjpeg's own would print on standard error; its messages are debug output.
void JpegMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    OutputDebugStringA((std::string("libjpeg: ") + text + "\n").c_str());
}

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

struct DecodeState {
    IDirect3DTexture9* texture = nullptr;
    bool locked = false;
    JSAMPLE* scanline = nullptr;
};

void ReleaseDecode(DecodeState& state)
{
    std::free(state.scanline);
    state.scanline = nullptr;
    if (state.texture != nullptr) {
        if (state.locked) state.texture->UnlockRect(0);
        state.texture->Release();
    }
    state.texture = nullptr;
    state.locked = false;
}

// Colour and grey pictures come out of libjpeg as B, G, R, 0xFF; four-component ones are reordered by hand.
bool JpegDecodeToTexture(IDirect3DDevice9* device, jpeg_decompress_struct* cinfo, DecodeState* state, int* width,
                         int* height)
{
    jpeg_read_header(cinfo, TRUE);
    // A size no texture can take is refused before libjpeg buffers the picture it claims.
    if (cinfo->image_width > IDirect3DDevice9::kMaxTextureSize ||
        cinfo->image_height > IDirect3DDevice9::kMaxTextureSize) {
        return false;
    }
    const bool fourComponents = cinfo->num_components == 4;
    if (cinfo->num_components != 1 && cinfo->num_components != 3 && !fourComponents) return false;
    if (!fourComponents) cinfo->out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(cinfo);
    const int w = static_cast<int>(cinfo->output_width);
    const int h = static_cast<int>(cinfo->output_height);
    if (cinfo->output_components != 4) return false;

    if (!CreatePowerOfTwoTexture(device, &state->texture, w, h, D3DFMT_A8R8G8B8)) return false;
    D3DLOCKED_RECT locked{};
    if (FAILED(state->texture->LockRect(0, &locked, nullptr, 0))) return false;
    state->locked = true;
    if (fourComponents) {
        state->scanline = static_cast<JSAMPLE*>(std::malloc(static_cast<std::size_t>(locked.Pitch)));
        if (state->scanline == nullptr) return false;
    }
    while (cinfo->output_scanline < cinfo->output_height) {
        auto* row = static_cast<JSAMPLE*>(locked.pBits) +
                    static_cast<std::ptrdiff_t>(cinfo->output_scanline) * locked.Pitch;
        if (!fourComponents) {
            jpeg_read_scanlines(cinfo, &row, 1);
            continue;
        }
        JSAMPLE* line = state->scanline;
        jpeg_read_scanlines(cinfo, &line, 1);
        for (int x = 0; x < w; ++x) {
            row[x * 4 + 0] = line[x * 4 + 2];
            row[x * 4 + 1] = line[x * 4 + 1];
            row[x * 4 + 2] = line[x * 4 + 0];
            row[x * 4 + 3] = line[x * 4 + 3];
        }
    }
    jpeg_finish_decompress(cinfo);
    *width = w;
    *height = h;
    return true;
}

// Owns the decompressor; the frame libjpeg jumps back to holds nothing with a destructor.
bool DecodeJpeg(IDirect3DDevice9* device, const unsigned char* data, unsigned long size, DecodeState* state,
                int* width, int* height)
{
    jpeg_decompress_struct cinfo{};
    JpegErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = JpegErrorExit;
    errors.standard.output_message = JpegMessage;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kDecoderMemory;
    jpeg_mem_src(&cinfo, data, size);
    bool ok = false;
    try {
        ok = JpegDecodeToTexture(device, &cinfo, state, width, height);
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        throw;
    }
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

}  // namespace

bool LoadJpegFromMemory(IDirect3DDevice9* device, const void* data, unsigned size, IDirect3DTexture9** texture,
                        int* width, int* height)
{
    *texture = nullptr;
    if (data == nullptr || size == 0) return false;
    DecodeState state;
    bool ok = false;
    try {
        ok = DecodeJpeg(device, static_cast<const unsigned char*>(data), size, &state, width, height);
    } catch (...) {
        ReleaseDecode(state);
        throw;
    }
    if (!ok) {
        ReleaseDecode(state);
        return false;
    }
    std::free(state.scanline);
    state.texture->UnlockRect(0);
    *texture = state.texture;
    return true;
}

bool LoadJpegFromResource(IDirect3DDevice9* device, WORD id, HMODULE module, IDirect3DTexture9** texture, int* width,
                         int* height)
{
    return LoadResourceWith(LoadJpegFromMemory, device, id, module, texture, width, height);
}

bool LoadJpegFromFile(IDirect3DDevice9* device, const std::wstring& path, IDirect3DTexture9** texture, int* width,
                     int* height)
{
    return LoadFileWith(LoadJpegFromMemory, device, path, texture, width, height);
}
