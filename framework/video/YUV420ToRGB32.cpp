#include "framework/video/YUV420ToRGB32.h"

#include <algorithm>

namespace {

// Gains in 1/64 units; the sums fit 16 bits except blue's, whose saturation the clamp hides.
inline unsigned char Clamp(int value) { return static_cast<unsigned char>(std::clamp(value >> 6, 0, 255)); }

void ConvertRow(unsigned char* out, const unsigned char* y, const unsigned char* u, const unsigned char* v,
                int columns)
{
    for (int x = 0; x < columns; ++x) {
        const int luma = 74 * (y[x] - 16);
        const int cb = u[x / 2] - 128;
        const int cr = v[x / 2] - 128;
        out[0] = Clamp(luma + 129 * cb);
        out[1] = Clamp(luma - (25 * cb + 52 * cr));
        out[2] = Clamp(luma + 102 * cr);
        out[3] = 0;
        out += 4;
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
