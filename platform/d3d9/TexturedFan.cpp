#include "platform/d3d9/TexturedFan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::d3d9 {

namespace {

// (x + 127) / 255 for every value a product of two bytes can take.
inline std::uint32_t Mul255(std::uint32_t a, std::uint32_t b) { return (a * b + 127) / 255; }

inline std::uint32_t Modulate(std::uint32_t t, std::uint32_t c)
{
    return (Mul255(t >> 24, c >> 24) << 24) | (Mul255((t >> 16) & 0xFF, (c >> 16) & 0xFF) << 16) |
           (Mul255((t >> 8) & 0xFF, (c >> 8) & 0xFF) << 8) | Mul255(t & 0xFF, c & 0xFF);
}

// The four channels in 16-bit lanes: B and R in the low half, G and A in the high half.
inline std::uint64_t Spread(std::uint32_t x)
{
    return (x & 0x00FF00FFu) | (static_cast<std::uint64_t>(x & 0xFF00FF00u) << 24);
}

inline std::uint32_t Unspread(std::uint64_t q)
{
    return static_cast<std::uint32_t>((q & 0x00FF00FFu) | ((q >> 24) & 0xFF00FF00u));
}

// (s*a + d*(255-a) + 127) / 255 per channel, alpha included; every lane stays below 65536, and
// (v + 1 + (v >> 8)) >> 8 equals v / 255 there.
inline std::uint32_t Blend(std::uint32_t s, std::uint32_t d)
{
    const std::uint64_t a = s >> 24;
    const std::uint64_t v = Spread(s) * a + Spread(d) * (255 - a) + 0x007F007F007F007Full;
    const std::uint64_t q = ((v + 0x0001000100010001ull + ((v >> 8) & 0x00FF00FF00FF00FFull)) >> 8) &
                            0x00FF00FF00FF00FFull;
    return Unspread(q);
}

inline void Write(std::uint32_t* dst, std::uint32_t s, bool blend)
{
    if (!blend) {
        *dst = s;
        return;
    }
    const std::uint32_t a = s >> 24;
    if (a == 255) {
        *dst = s;
    } else if (a != 0) {
        *dst = Blend(s, *dst);
    }
}

int Wrap(double t, int n)
{
    const double f = std::floor(t);
    double m = f - std::floor(f / n) * n;
    if (!(m >= 0.0)) m = 0.0;
    if (m > n - 1) m = n - 1;
    return static_cast<int>(m);
}

inline std::uint32_t Texel(const SampledTexture& tex, int x, int y)
{
    if (tex.bits == nullptr) return 0xFF000000u;
    std::uint32_t t;
    std::memcpy(&t, tex.bits + static_cast<std::ptrdiff_t>(y) * tex.pitch + static_cast<std::ptrdiff_t>(x) * 4, 4);
    return tex.opaque ? (t | 0xFF000000u) : t;
}

// One bilinear tap: texel columns c0, c1 and rows r0, r1 with 8-bit weights wx, wy towards c1 and r1.
inline std::uint32_t Bilinear(const SampledTexture& tex, int c0, int c1, int wx, int r0, int r1, int wy)
{
    const std::uint32_t t00 = Texel(tex, c0, r0);
    const std::uint32_t t10 = Texel(tex, c1, r0);
    const std::uint32_t t01 = Texel(tex, c0, r1);
    const std::uint32_t t11 = Texel(tex, c1, r1);
    const std::uint32_t w00 = static_cast<std::uint32_t>((256 - wx) * (256 - wy));
    const std::uint32_t w10 = static_cast<std::uint32_t>(wx * (256 - wy));
    const std::uint32_t w01 = static_cast<std::uint32_t>((256 - wx) * wy);
    const std::uint32_t w11 = static_cast<std::uint32_t>(wx * wy);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t c = ((t00 >> shift) & 0xFF) * w00 + ((t10 >> shift) & 0xFF) * w10 +
                                ((t01 >> shift) & 0xFF) * w01 + ((t11 >> shift) & 0xFF) * w11;
        out |= ((c + 32768) >> 16) << shift;
    }
    return out;
}

// Texel position t (in texels, centres at .5) → the two taps and the weight of the second.
inline void Taps(double t, int n, int& i0, int& i1, int& w)
{
    const double s = t - 0.5;
    const double f = std::floor(s);
    w = static_cast<int>((s - f) * 256.0);
    i0 = Wrap(f, n);
    i1 = i0 + 1 == n ? 0 : i0 + 1;
}

bool Finite(const FanVertex& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) && std::isfinite(v.v);
}

// Minifying means a pixel step covers more than one texel; the margin keeps rotated 1:1 draws, whose steps are one
// texel give or take a rounding of the sine, on the magnification side.
bool UseLinear(const PipelineState& state, double rho)
{
    return rho > 1.0 + 1.0 / 1024 ? state.minLinear : state.magLinear;
}

// The span loops of the axis-aligned quad, specialised so that the common cases test nothing per pixel.
template <bool kContiguous, bool kOpaque, bool kModulate, bool kBlend>
void NearestSpan(std::uint32_t* dst, const std::uint8_t* srcRow, const int* columns, int n, std::uint32_t colour)
{
    const auto* src = reinterpret_cast<const std::uint32_t*>(srcRow);
    if (kContiguous) src += columns[0];
    if constexpr (kContiguous && !kModulate && kBlend) {
        // Pictures are mostly fully opaque or fully clear: copy the opaque runs whole, skip the clear ones.
        int i = 0;
        while (i < n) {
            int j = i;
            if (kOpaque) {
                j = n;
            } else {
                // Eight texels at a time: their alphas are all 255 only when the AND of them is.
                while (j + 8 <= n && ((src[j] & src[j + 1] & src[j + 2] & src[j + 3] & src[j + 4] & src[j + 5] &
                                       src[j + 6] & src[j + 7]) >> 24) == 255) {
                    j += 8;
                }
                while (j < n && (src[j] >> 24) == 255) ++j;
            }
            if (j > i) {
                std::memcpy(dst + i, src + i, static_cast<std::size_t>(j - i) * 4);
                if (kOpaque) {
                    for (int k = i; k < j; ++k) dst[k] |= 0xFF000000u;
                }
                i = j;
                continue;
            }
            while (j < n && (src[j] >> 24) == 0) ++j;
            if (j > i) {
                i = j;
                continue;
            }
            Write(dst + i, src[i], true);
            ++i;
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        std::uint32_t t = kContiguous ? src[i] : src[columns[i]];
        if (kOpaque) t |= 0xFF000000u;
        if (kModulate) t = Modulate(t, colour);
        Write(dst + i, t, kBlend);
    }
}

using NearestSpanFn = void (*)(std::uint32_t*, const std::uint8_t*, const int*, int, std::uint32_t);

template <bool kContiguous>
NearestSpanFn PickSpan(bool opaque, bool modulate, bool blend)
{
    const int key = (opaque ? 4 : 0) | (modulate ? 2 : 0) | (blend ? 1 : 0);
    switch (key) {
    case 0: return NearestSpan<kContiguous, false, false, false>;
    case 1: return NearestSpan<kContiguous, false, false, true>;
    case 2: return NearestSpan<kContiguous, false, true, false>;
    case 3: return NearestSpan<kContiguous, false, true, true>;
    case 4: return NearestSpan<kContiguous, true, false, false>;
    case 5: return NearestSpan<kContiguous, true, false, true>;
    case 6: return NearestSpan<kContiguous, true, true, false>;
    default: return NearestSpan<kContiguous, true, true, true>;
    }
}

}  // namespace

void TexturedFan::Draw(const RenderTarget& target, const ClipRect& clipIn, const SampledTexture& texture,
                       const PipelineState& state, const FanVertex* vertices, int count)
{
    if (count < 3 || target.bits == nullptr) return;
    for (int i = 0; i < count; ++i) {
        if (!Finite(vertices[i])) return;
    }
    const ClipRect clip{std::max(clipIn.left, 0), std::max(clipIn.top, 0), std::min(clipIn.right, target.width),
                        std::min(clipIn.bottom, target.height)};
    if (clip.left >= clip.right || clip.top >= clip.bottom) return;
    if (count == 4 && DrawAxisAlignedQuad(target, clip, texture, state, vertices)) return;
    for (int i = 1; i + 1 < count; ++i) {
        DrawTriangle(target, clip, texture, state, vertices[0], vertices[i], vertices[i + 1]);
    }
}

// The quads of unrotated draws: u depends on x only, v on y only, one colour. Answers false for anything else.
bool TexturedFan::DrawAxisAlignedQuad(const RenderTarget& target, const ClipRect& clip, const SampledTexture& texture,
                                      const PipelineState& state, const FanVertex* v)
{
    if (v[0].y != v[1].y || v[2].y != v[3].y || v[0].x != v[3].x || v[1].x != v[2].x || v[0].u != v[3].u ||
        v[1].u != v[2].u || v[0].v != v[1].v || v[2].v != v[3].v || v[0].diffuse != v[1].diffuse ||
        v[0].diffuse != v[2].diffuse || v[0].diffuse != v[3].diffuse) {
        return false;
    }
    const double x0 = v[0].x;
    const double x1 = v[1].x;
    const double y0 = v[0].y;
    const double y2 = v[2].y;
    const double dx = x1 - x0;
    const double dy = y2 - y0;
    // Screen y points down, so a clockwise quad has a positive product.
    const double winding = dx * dy;
    if (winding == 0.0) return true;
    if ((state.cull == D3DCULL_CCW && winding < 0.0) || (state.cull == D3DCULL_CW && winding > 0.0)) return true;

    // Pixel centres on the left and top edges are in, those on the right and bottom edges are out.
    const double xa = std::min(x0, x1);
    const double xb = std::max(x0, x1);
    const double ya = std::min(y0, y2);
    const double yb = std::max(y0, y2);
    const double firstX = std::max<double>(clip.left, std::ceil(xa));
    const double lastX = std::min<double>(clip.right - 1, std::ceil(xb) - 1);
    const double firstY = std::max<double>(clip.top, std::ceil(ya));
    const double lastY = std::min<double>(clip.bottom - 1, std::ceil(yb) - 1);
    if (firstX > lastX || firstY > lastY) return true;
    const int px0 = static_cast<int>(firstX);
    const int px1 = static_cast<int>(lastX);
    const int py0 = static_cast<int>(firstY);
    const int py1 = static_cast<int>(lastY);
    const int n = px1 - px0 + 1;

    const int w = texture.width;
    const int h = texture.height;
    const double u0 = static_cast<double>(v[0].u) * w;
    const double duW = (static_cast<double>(v[1].u) - v[0].u) * w;
    const double v0 = static_cast<double>(v[0].v) * h;
    const double dvH = (static_cast<double>(v[2].v) - v[0].v) * h;
    const double rho = std::max(std::fabs(duW / dx), std::fabs(dvH / dy));
    const std::uint32_t colour = v[0].diffuse;
    const bool modulate = colour != 0xFFFFFFFFu;
    auto rowOf = [&](int y) {
        return reinterpret_cast<std::uint32_t*>(target.bits + static_cast<std::ptrdiff_t>(y) * target.pitch) + px0;
    };

    if (!UseLinear(state, rho) || texture.bits == nullptr) {
        m_columns.resize(static_cast<std::size_t>(n));
        bool contiguous = true;
        for (int i = 0; i < n; ++i) {
            m_columns[i] = Wrap(u0 + (px0 + i - x0) * duW / dx, w);
            if (i > 0 && m_columns[i] != m_columns[i - 1] + 1) contiguous = false;
        }
        if (texture.bits == nullptr) {
            for (int y = py0; y <= py1; ++y) {
                std::uint32_t* dst = rowOf(y);
                const std::uint32_t s = Modulate(0xFF000000u, colour);
                for (int i = 0; i < n; ++i) Write(dst + i, s, state.blend);
            }
            return true;
        }
        const NearestSpanFn span = contiguous ? PickSpan<true>(texture.opaque, modulate, state.blend)
                                              : PickSpan<false>(texture.opaque, modulate, state.blend);
        for (int y = py0; y <= py1; ++y) {
            const int ty = Wrap(v0 + (y - y0) * dvH / dy, h);
            span(rowOf(y), texture.bits + static_cast<std::ptrdiff_t>(ty) * texture.pitch, m_columns.data(), n, colour);
        }
        return true;
    }

    m_columns.resize(static_cast<std::size_t>(n));
    m_columns1.resize(static_cast<std::size_t>(n));
    m_weights.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) Taps(u0 + (px0 + i - x0) * duW / dx, w, m_columns[i], m_columns1[i], m_weights[i]);
    for (int y = py0; y <= py1; ++y) {
        int r0 = 0;
        int r1 = 0;
        int wy = 0;
        Taps(v0 + (y - y0) * dvH / dy, h, r0, r1, wy);
        std::uint32_t* dst = rowOf(y);
        for (int i = 0; i < n; ++i) {
            std::uint32_t t = Bilinear(texture, m_columns[i], m_columns1[i], m_weights[i], r0, r1, wy);
            if (modulate) t = Modulate(t, colour);
            Write(dst + i, t, state.blend);
        }
    }
    return true;
}

void TexturedFan::DrawTriangle(const RenderTarget& target, const ClipRect& clip, const SampledTexture& texture,
                               const PipelineState& state, const FanVertex& a, const FanVertex& bIn,
                               const FanVertex& cIn)
{
    auto edge = [](const FanVertex& p, const FanVertex& q, double x, double y) {
        return (static_cast<double>(q.x) - p.x) * (y - p.y) - (static_cast<double>(q.y) - p.y) * (x - p.x);
    };
    double area = edge(a, bIn, cIn.x, cIn.y);
    if (area == 0.0) return;
    // Positive area is clockwise on the screen.
    if ((state.cull == D3DCULL_CCW && area < 0.0) || (state.cull == D3DCULL_CW && area > 0.0)) return;
    const FanVertex& b = area > 0.0 ? bIn : cIn;
    const FanVertex& c = area > 0.0 ? cIn : bIn;
    area = std::fabs(area);

    // An edge p→q of a clockwise triangle owns the centres on it when it is a top edge or a left edge.
    auto topLeft = [](const FanVertex& p, const FanVertex& q) { return (p.y == q.y && q.x > p.x) || q.y < p.y; };
    const bool own0 = topLeft(b, c);
    const bool own1 = topLeft(c, a);
    const bool own2 = topLeft(a, b);

    const double minX = std::min({static_cast<double>(a.x), static_cast<double>(b.x), static_cast<double>(c.x)});
    const double maxX = std::max({static_cast<double>(a.x), static_cast<double>(b.x), static_cast<double>(c.x)});
    const double minY = std::min({static_cast<double>(a.y), static_cast<double>(b.y), static_cast<double>(c.y)});
    const double maxY = std::max({static_cast<double>(a.y), static_cast<double>(b.y), static_cast<double>(c.y)});
    const double firstX = std::max<double>(clip.left, std::ceil(minX));
    const double lastX = std::min<double>(clip.right - 1, std::floor(maxX));
    const double firstY = std::max<double>(clip.top, std::ceil(minY));
    const double lastY = std::min<double>(clip.bottom - 1, std::floor(maxY));
    if (firstX > lastX || firstY > lastY) return;

    const int w = texture.width;
    const int h = texture.height;
    // Texel-space gradients decide between the magnification and the minification filter.
    const double ub = (static_cast<double>(b.u) - a.u) * w;
    const double uc = (static_cast<double>(c.u) - a.u) * w;
    const double vb = (static_cast<double>(b.v) - a.v) * h;
    const double vc = (static_cast<double>(c.v) - a.v) * h;
    const double bx = static_cast<double>(b.x) - a.x;
    const double by = static_cast<double>(b.y) - a.y;
    const double cx = static_cast<double>(c.x) - a.x;
    const double cy = static_cast<double>(c.y) - a.y;
    const double dudx = (ub * cy - uc * by) / area;
    const double dudy = (uc * bx - ub * cx) / area;
    const double dvdx = (vb * cy - vc * by) / area;
    const double dvdy = (vc * bx - vb * cx) / area;
    const double rho = std::max(std::hypot(dudx, dvdx), std::hypot(dudy, dvdy));
    const bool linear = UseLinear(state, rho) && texture.bits != nullptr;

    for (int y = static_cast<int>(firstY); y <= static_cast<int>(lastY); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(target.bits + static_cast<std::ptrdiff_t>(y) * target.pitch);
        for (int x = static_cast<int>(firstX); x <= static_cast<int>(lastX); ++x) {
            const double w0 = edge(b, c, x, y);
            const double w1 = edge(c, a, x, y);
            const double w2 = edge(a, b, x, y);
            if (w0 < 0.0 || w1 < 0.0 || w2 < 0.0) continue;
            if ((w0 == 0.0 && !own0) || (w1 == 0.0 && !own1) || (w2 == 0.0 && !own2)) continue;
            const double tu = (w0 * a.u + w1 * b.u + w2 * c.u) / area * w;
            const double tv = (w0 * a.v + w1 * b.v + w2 * c.v) / area * h;
            std::uint32_t t;
            if (linear) {
                int c0 = 0, c1 = 0, wx = 0, r0 = 0, r1 = 0, wy = 0;
                Taps(tu, w, c0, c1, wx);
                Taps(tv, h, r0, r1, wy);
                t = Bilinear(texture, c0, c1, wx, r0, r1, wy);
            } else {
                t = Texel(texture, Wrap(tu, w), Wrap(tv, h));
            }
            std::uint32_t colour = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const double ch = (w0 * ((a.diffuse >> shift) & 0xFF) + w1 * ((b.diffuse >> shift) & 0xFF) +
                                   w2 * ((c.diffuse >> shift) & 0xFF)) / area;
                colour |= static_cast<std::uint32_t>(std::clamp(std::lround(ch), 0L, 255L)) << shift;
            }
            if (colour != 0xFFFFFFFFu) t = Modulate(t, colour);
            Write(row + x, t, state.blend);
        }
    }
}

}  // namespace platform::d3d9
