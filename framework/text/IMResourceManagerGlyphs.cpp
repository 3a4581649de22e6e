// Glyph textures: one character in one style rasterised with AGG into a texture named by its glyph key.
#include <agg_conv_curve.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>

#include "framework/render/IMResourceManager.h"
#include "framework/render/IMResourceManagerRetry.h"
#include "framework/render/ImageLoading.h"
#include "framework/text/IMGlyphPath.h"

namespace {

agg::rgba8 ToAgg(D3DCOLOR c)
{
    return agg::rgba8((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, (c >> 24) & 0xFF);
}

// The cell in the back colour, then the outline in the text colour. AGG's row 0 is the cell's bottom row, as in the
// glyph path, so the buffer runs upwards from the last row of the cell.
void PaintGlyph(const D3DLOCKED_RECT& locked, int width, int height, IMGlyphPath& path, D3DCOLOR colour,
                D3DCOLOR backColour)
{
    using Base = agg::renderer_base<agg::pixfmt_bgra32>;
    agg::rendering_buffer buffer(static_cast<agg::int8u*>(locked.pBits), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), -locked.Pitch);
    agg::pixfmt_bgra32 pixels(buffer);
    Base base(pixels);
    base.clear(ToAgg(backColour));
    agg::renderer_scanline_aa_solid<Base> solid(base);
    solid.color(ToAgg(colour));
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_u8 scanline;
    agg::conv_curve<IMGlyphPath> curve(path);
    rasterizer.add_path(curve);
    agg::render_scanlines(rasterizer, scanline, solid);
}

}  // namespace

int IMResourceManager::CreateGlyphTexture(const std::wstring& key, const wchar_t* character, D3DCOLOR colour,
                                          int height, const std::wstring& face, bool italic, bool bold,
                                          bool underline, D3DCOLOR backColour)
{
    if (auto it = m_names.find(key); it != m_names.end()) {
        ++m_textures[static_cast<std::size_t>(it->second)]->m_refCount;
        return it->second;
    }
    IMGlyphPath path;
    path.SetFont(face, height, bold, italic, underline);
    // Without an outline the cell stays empty: the result only says so.
    path.LoadGlyph(character != nullptr ? *character : L'\0');
    // A cell never has less than one pixel each way (a negative advance included).
    const int width = path.GetAdvance() > 0 ? path.GetAdvance() : 1;
    const int cellHeight = path.GetTextHeight() > 0 ? path.GetTextHeight() : 1;

    IDirect3DTexture9* texture = nullptr;
    bool created = false;
    if (m_device != nullptr) {
        RetryEvicting(key, [&] {
            created = CreatePowerOfTwoTexture(m_device, &texture, width, cellHeight, D3DFMT_A8R8G8B8);
        });
    }
    if (!created) {
        OutputDebugStringW((L"cannot create glyph texture \"" + key + L"\"\n").c_str());
        return kNoTexture;
    }
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
        PaintGlyph(locked, width, cellHeight, path, colour, backColour);
        texture->UnlockRect(0);
    }
    return Register(key, texture, width, cellHeight);
}
