// Anti-aliased black lines and dots painted with AGG straight into a texture's level 0.
#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_ellipse.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>

#include <algorithm>
#include <cmath>

#include "framework/render/IMResourceManager.h"

namespace {

constexpr double kLineWidth = 2.0;
constexpr double kDotRadius = 5.0;
constexpr double kDotOutlineWidth = 1.0;

// The texels a stroke around the box (x0, y0)-(x1, y1) may reach, anti-aliased edges included.
RECT Reach(int x0, int y0, int x1, int y1, double extent)
{
    const int margin = static_cast<int>(std::ceil(extent)) + 2;
    return RECT{x0 - margin, y0 - margin, x1 + margin + 1, y1 + margin + 1};
}

// The pipeline of one call, over the locked surface; nothing is written outside it.
class StrokePainter {
public:
    StrokePainter(const D3DLOCKED_RECT& locked, int width, int height)
        : m_buffer(static_cast<agg::int8u*>(locked.pBits), static_cast<unsigned>(width),
                   static_cast<unsigned>(height), locked.Pitch),
          m_pixels(m_buffer), m_base(m_pixels), m_solid(m_base)
    {
        m_solid.color(agg::rgba8(0, 0, 0, 255));
    }

    template <class VertexSource>
    void Fill(VertexSource& shape)
    {
        m_rasterizer.reset();
        m_rasterizer.add_path(shape);
        agg::render_scanlines(m_rasterizer, m_scanline, m_solid);
    }

private:
    agg::rendering_buffer m_buffer;
    agg::pixfmt_bgra32 m_pixels;
    agg::renderer_base<agg::pixfmt_bgra32> m_base;
    agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_bgra32>> m_solid;
    agg::rasterizer_scanline_aa<> m_rasterizer;
    agg::scanline_u8 m_scanline;
};

}  // namespace

template <class Paint>
void IMResourceManager::PaintLevel0(int texture, const RECT& reach, Paint paint)
{
    IMTextureEntry* entry = Entry(texture);
    if (entry == nullptr) return;
    RestoreTexture(texture);
    D3DLOCKED_RECT locked{};
    if (!LockLevel0(*entry, &locked, D3DLOCK_NO_DIRTY_UPDATE)) return;
    paint(locked, entry->m_surfaceWidth, entry->m_surfaceHeight);
    entry->m_texture->UnlockRect(0);
    entry->m_texture->AddDirtyRect(&reach);
    entry->m_deviceAhead = true;
    // The corner that holds more than zero grows by what the stroke may have reached.
    entry->m_usedWidth = std::max(entry->m_usedWidth, std::clamp<int>(reach.right, 0, entry->m_surfaceWidth));
    entry->m_usedHeight = std::max(entry->m_usedHeight, std::clamp<int>(reach.bottom, 0, entry->m_surfaceHeight));
}

long IMResourceManager::DrawLine(int texture, int x1, int y1, int x2, int y2)
{
    PaintLevel0(texture, Reach(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), kLineWidth),
                [&](const D3DLOCKED_RECT& locked, int width, int height) {
        StrokePainter painter(locked, width, height);
        agg::path_storage path;
        path.move_to(x1, y1);
        path.line_to(x2, y2);
        agg::conv_curve<agg::path_storage> curve(path);
        agg::conv_stroke<agg::conv_curve<agg::path_storage>> stroke(curve);
        stroke.width(kLineWidth);
        painter.Fill(stroke);
    });
    return 0;
}

long IMResourceManager::DrawDot(int texture, int x, int y, const void* fill)
{
    PaintLevel0(texture, Reach(x, y, x, y, kDotRadius + kDotOutlineWidth), [&](const D3DLOCKED_RECT& locked, int width, int height) {
        StrokePainter painter(locked, width, height);
        agg::ellipse ellipse(x, y, kDotRadius, kDotRadius, 0, false);
        agg::conv_curve<agg::ellipse> curve(ellipse);
        agg::conv_stroke<agg::conv_curve<agg::ellipse>> outline(curve);
        outline.width(kDotOutlineWidth);
        painter.Fill(outline);
        if (fill != nullptr) painter.Fill(curve);
    });
    return 0;
}
