#include "framework/video/YUV420ToRGB32.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Gains in 1/64 units; the sums fit 16 bits except blue's, whose saturation the clamp hides.
inline unsigned char Clamp(int value) { return static_cast<unsigned char>(std::clamp(value >> 6, 0, 255)); }

// Two neighbouring pixels share their chroma: its three terms are worked out once for both, and each pixel is
// written as one word.
void ConvertPairs(unsigned char* out, const unsigned char* y, const unsigned char* u, const unsigned char* v, int from,
                  int columns)
{
    auto pixel = [](int luma, int blue, int green, int red) {
        return static_cast<std::uint32_t>(Clamp(luma + blue)) | static_cast<std::uint32_t>(Clamp(luma + green)) << 8 |
               static_cast<std::uint32_t>(Clamp(luma + red)) << 16;
    };
    for (int x = from; x < columns; x += 2) {
        const int cb = u[x / 2] - 128;
        const int cr = v[x / 2] - 128;
        const int blue = 129 * cb;
        const int green = -(25 * cb + 52 * cr);
        const int red = 102 * cr;
        std::uint32_t pair[2] = {pixel(74 * (y[x] - 16), blue, green, red), 0};
        if (x + 1 < columns) pair[1] = pixel(74 * (y[x + 1] - 16), blue, green, red);
        std::memcpy(out + static_cast<std::ptrdiff_t>(x) * 4, pair, x + 1 < columns ? 8 : 4);
    }
}

#if defined(__SSE2__)
// Eight pixels at a time in 16-bit lanes. Every sum fits them but blue's, and a saturated blue is clamped to 255 as
// the exact one is, so the pixels are those of the formula.
void ConvertRow(unsigned char* out, const unsigned char* y, const unsigned char* u, const unsigned char* v,
                int columns)
{
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 8 <= columns; x += 8) {
        std::int32_t u4 = 0;
        std::int32_t v4 = 0;
        std::memcpy(&u4, u + x / 2, 4);
        std::memcpy(&v4, v + x / 2, 4);
        const __m128i luma = _mm_mullo_epi16(
            _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y + x)), zero),
                          _mm_set1_epi16(16)),
            _mm_set1_epi16(74));
        __m128i cb = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(u4), zero), _mm_set1_epi16(128));
        __m128i cr = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v4), zero), _mm_set1_epi16(128));
        cb = _mm_unpacklo_epi16(cb, cb);
        cr = _mm_unpacklo_epi16(cr, cr);
        const __m128i blue = _mm_adds_epi16(luma, _mm_mullo_epi16(cb, _mm_set1_epi16(129)));
        const __m128i green = _mm_sub_epi16(
            luma, _mm_add_epi16(_mm_mullo_epi16(cb, _mm_set1_epi16(25)), _mm_mullo_epi16(cr, _mm_set1_epi16(52))));
        const __m128i red = _mm_add_epi16(luma, _mm_mullo_epi16(cr, _mm_set1_epi16(102)));
        const __m128i b8 = _mm_packus_epi16(_mm_srai_epi16(blue, 6), zero);
        const __m128i g8 = _mm_packus_epi16(_mm_srai_epi16(green, 6), zero);
        const __m128i r8 = _mm_packus_epi16(_mm_srai_epi16(red, 6), zero);
        const __m128i bg = _mm_unpacklo_epi8(b8, g8);
        const __m128i r0 = _mm_unpacklo_epi8(r8, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<std::ptrdiff_t>(x) * 4),
                         _mm_unpacklo_epi16(bg, r0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<std::ptrdiff_t>(x) * 4 + 16),
                         _mm_unpackhi_epi16(bg, r0));
    }
    ConvertPairs(out, y, u, v, x, columns);
}
#else
void ConvertRow(unsigned char* out, const unsigned char* y, const unsigned char* u, const unsigned char* v,
                int columns)
{
    ConvertPairs(out, y, u, v, 0, columns);
}
#endif

}  // namespace

void YUV420ToRGB32_MMX(unsigned char* destination, int pitch, const unsigned char* y, const unsigned char* u,
                       const unsigned char* v, int yStride, int uvStride, int width, int height, int flip)
{
    if (width <= 0 || height <= 0) return;
    const int columns = (width + 15) & ~15;
    // Upwards, the extra row of an odd height would land above the destination: it is left out.
    const int rows = flip != 0 ? height : (height + 1) & ~1;
    long step = pitch;
    unsigned char* row0 = destination;
    if (flip != 0) {
        row0 = destination + static_cast<long>(height - 1) * pitch;
        step = -step;
    }
    for (int r = 0; r < rows; ++r) {
        const long chroma = static_cast<long>(r / 2) * uvStride;
        ConvertRow(row0 + r * step, y + static_cast<long>(r) * yStride, u + chroma, v + chroma, columns);
    }
}

void ConvertYUVFrame(unsigned char* destination, int pitch, const unsigned char* y, const unsigned char* u,
                     const unsigned char* v, int yStride, int uvStride, int width, int height)
{
    YUV420ToRGB32_MMX(destination, pitch, y, u, v, yStride, uvStride, width, height, 0);
}
