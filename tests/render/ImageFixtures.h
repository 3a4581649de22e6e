// Pictures made inside the tests: PNG bytes written with libpng and JPEG bytes written with libjpeg.
#pragma once

#include <cstdint>
#include <vector>

namespace fixtures {

struct PngPicture {
    int width = 0;
    int height = 0;
    int colourType = 0;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    std::vector<std::uint8_t> rows;         // packed rows as they go into the file
    std::vector<std::uint8_t> palette;      // R, G, B triples
    std::vector<std::uint8_t> transparency; // tRNS alphas of the palette entries
    double gamma = 0.0;                     // a gAMA chunk when not 0
};

std::vector<std::uint8_t> EncodePng(const PngPicture& picture);
// An 8-bit RGBA picture from 0xAARRGGBB pixels, row after row.
std::vector<std::uint8_t> RgbaPng(int width, int height, const std::vector<std::uint32_t>& argb);

// A 1x1 16-bit RGBA PNG whose header claims width x height; its one row of data follows.
std::vector<std::uint8_t> PngClaiming(std::uint32_t width, std::uint32_t height);

// A JPEG of 3 (colour) or 1 (grey) components at quality 100 from packed R, G, B or grey rows.
std::vector<std::uint8_t> EncodeJpeg(int width, int height, int components, const std::vector<std::uint8_t>& samples);

}  // namespace fixtures
