// The fixed pipeline of the software device: textured, colour-modulated, alpha-blended triangle fans.
//
// The rules are exact so that every machine draws the same pixels:
// - pixel (x, y) has its centre at (x, y) and is covered when the centre lies inside a triangle (top-left rule);
//   coverage is clipped to the clip rectangle, which lies inside the target;
// - u and v are interpolated linearly; the nearest texel is taken when a texel maps to at most one pixel, a bilinear
//   sample (8-bit weights) when minifying with a linear minification filter; addressing wraps;
// - an X8R8G8B8 texel has alpha 255; modulation is (a*b+127)/255; blending is (s*a + d*(255-a) + 127)/255.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/D3D9Types.h"

namespace platform::d3d9 {

// One vertex of the FVF XYZRHW | DIFFUSE | TEX1 layout, 28 bytes.
struct FanVertex {
    float x;
    float y;
    float z;
    float rhw;
    D3DCOLOR diffuse;
    float u;
    float v;
};
static_assert(sizeof(FanVertex) == 28);

struct RenderTarget {
    std::uint8_t* bits;
    int width;
    int height;
    int pitch;
};

struct ClipRect {
    int left;
    int top;
    int right;
    int bottom;
};

struct SampledTexture {
    const std::uint8_t* bits;  // null: every texel is opaque black
    int width;
    int height;
    int pitch;
    bool opaque;  // X8R8G8B8: alpha reads as 255
};

struct PipelineState {
    bool blend = true;         // source alpha / inverse source alpha
    D3DCULL cull = D3DCULL_CCW;
    bool minLinear = true;     // bilinear when minifying
    bool magLinear = false;    // bilinear when magnifying
};

class TexturedFan {
public:
    // Draws a fan of `count` vertices (count - 2 triangles).
    void Draw(const RenderTarget& target, const ClipRect& clip, const SampledTexture& texture,
              const PipelineState& state, const FanVertex* vertices, int count);

private:
    bool DrawAxisAlignedQuad(const RenderTarget& target, const ClipRect& clip, const SampledTexture& texture,
                             const PipelineState& state, const FanVertex* v);
    void DrawTriangle(const RenderTarget& target, const ClipRect& clip, const SampledTexture& texture,
                      const PipelineState& state, const FanVertex& a, const FanVertex& b, const FanVertex& c);

    // Scratch tables reused between draws, so a draw allocates nothing once warmed up.
    std::vector<int> m_columns;
    std::vector<int> m_columns1;
    std::vector<int> m_weights;
};

}  // namespace platform::d3d9
