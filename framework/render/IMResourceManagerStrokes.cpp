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

#include "framework/render/IMResourceManager.h"

namespace {

constexpr double kLineWidth = 2.0;
constexpr double kDotRadius = 5.0;
constexpr double kDotOutlineWidth = 1.0;

// The pipeline of one call, over the locked surface; nothing is written outside it. What it paints grows the
// corner (`right`, `bottom`) that holds more than zero.
class StrokePainter {
public:
    StrokePainter(const D3DLOCKED_RECT& locked, int width, int height, int& right, int& bottom)
        : m_right(right), m_bottom(bottom), m_width(width), m_height(height),
          m_buffer(static_cast<agg::int8u*>(locked.pBits), static_cast<unsigned>(width),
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
        // The cells the shape's edges cross bound every pixel it covers.
        if (m_rasterizer.max_x() >= m_rasterizer.min_x() && m_rasterizer.max_x() >= 0 && m_rasterizer.max_y() >= 0) {
            m_right = std::max(m_right, std::min(m_rasterizer.max_x() + 1, m_width));
            m_bottom = std::max(m_bottom, std::min(m_rasterizer.max_y() + 1, m_height));
        }
    }

private:
    int& m_right;
    int& m_bottom;
    int m_width;
    int m_height;
    agg::rendering_buffer m_buffer;
    agg::pixfmt_bgra32 m_pixels;
    agg::renderer_base<agg::pixfmt_bgra32> m_base;
    agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_bgra32>> m_solid;
    agg::rasterizer_scanline_aa<> m_rasterizer;
    agg::scanline_u8 m_scanline;
};

}  // namespace

template <class Paint>
void IMResourceManager::PaintLevel0(int texture, Paint paint)
{
    IMTextureEntry* entry = Entry(texture);
    if (entry == nullptr) return;
    RestoreTexture(texture);
    D3DLOCKED_RECT locked{};
    if (!LockLevel0(*entry, &locked)) return;
    paint(locked, entry->m_surfaceWidth, entry->m_surfaceHeight, entry->m_usedWidth, entry->m_usedHeight);
    entry->m_texture->UnlockRect(0);
}

long IMResourceManager::DrawLine(int texture, int x1, int y1, int x2, int y2)
{
    PaintLevel0(texture, [&](const D3DLOCKED_RECT& locked, int width, int height, int& right, int& bottom) {
        StrokePainter painter(locked, width, height, right, bottom);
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
    PaintLevel0(texture, [&](const D3DLOCKED_RECT& locked, int width, int height, int& right, int& bottom) {
        StrokePainter painter(locked, width, height, right, bottom);
        agg::ellipse ellipse(x, y, kDotRadius, kDotRadius, 0, false);
        agg::conv_curve<agg::ellipse> curve(ellipse);
        agg::conv_stroke<agg::conv_curve<agg::ellipse>> outline(curve);
        outline.width(kDotOutlineWidth);
        painter.Fill(outline);
        if (fill != nullptr) painter.Fill(curve);
    });
    return 0;
}
