// A FreeType outline written in GDI's native glyph outline layout: per contour a TTPOLYGONHEADER and its
// TTPOLYCURVE records, 16.16 fixed point, y up, origin on the baseline.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

namespace platform {

// Runs of on-curve points become line records; runs of off-curve points with the on-curve point after them become
// quadratic (or, for cubic outlines, cubic) spline records. Each contour ends back at its start point.
std::vector<unsigned char> NativeOutline(const FT_Outline& outline);

}  // namespace platform
