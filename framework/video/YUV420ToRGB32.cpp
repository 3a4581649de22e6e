#include "framework/video/YUV420ToRGB32.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Gains in 1/64 units; the sums fit 16 bits except blue's, whose saturation the clamp hides.
inline unsigned char Clamp(int value) { return static_cast<unsigned char>(std::clamp(value >> 6, 0, 255)); }

// Two neighbouring pixels share their chroma: its three terms are worked out once for both, and each pixel is
// written as one word.
void ConvertRow(unsigned char* out, const unsigned char* y, const unsigned char* u, const unsigned char* v,
                int columns)
{
    auto pixel = [](int luma, int blue, int green, int red) {
        return static_cast<std::uint32_t>(Clamp(luma + blue)) | static_cast<std::uint32_t>(Clamp(luma + green)) << 8 |
               static_cast<std::uint32_t>(Clamp(luma + red)) << 16;
    };
    int x = 0;
    for (; x + 1 < columns; x += 2) {
        const int cb = u[x / 2] - 128;
        const int cr = v[x / 2] - 128;
        const int blue = 129 * cb;
        const int green = -(25 * cb + 52 * cr);
        const int red = 102 * cr;
        const std::uint32_t pair[2] = {pixel(74 * (y[x] - 16), blue, green, red),
                                       pixel(74 * (y[x + 1] - 16), blue, green, red)};
        std::memcpy(out + static_cast<std::ptrdiff_t>(x) * 4, pair, sizeof pair);
    }
    for (; x < columns; ++x) {
        const int cb = u[x / 2] - 128;
        const int cr = v[x / 2] - 128;
        const std::uint32_t one = pixel(74 * (y[x] - 16), 129 * cb, -(25 * cb + 52 * cr), 102 * cr);
        std::memcpy(out + static_cast<std::ptrdiff_t>(x) * 4, &one, sizeof one);
    }
}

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
