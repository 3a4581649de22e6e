// The colour conversion: the integer formula, shared chroma, whole rows of 16 pixels and row pairs.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "framework/video/YUV420ToRGB32.h"

namespace {

struct ColourCase {
    const char* what;
    unsigned char y, u, v;
    std::array<unsigned char, 4> bgrx;
};

// A 16x2 picture of one colour, converted into a 16x2 destination.
std::array<unsigned char, 4> ConvertFlat(unsigned char y, unsigned char u, unsigned char v)
{
    std::vector<unsigned char> luma(32, y), cb(8, u), cr(8, v), out(16 * 2 * 4, 0xAA);
    ConvertYUVFrame(out.data(), 16 * 4, luma.data(), cb.data(), cr.data(), 16, 8, 16, 2);
    for (std::size_t i = 4; i < out.size(); ++i) EXPECT_EQ(out[i], out[i % 4]) << "pixel byte " << i;
    return {out[0], out[1], out[2], out[3]};
}

}  // namespace

TEST(Converter, MatchesTheIntegerFormulaByHand)
{
    const std::vector<ColourCase> table = {
        {"black", 16, 128, 128, {0, 0, 0, 0}},
        {"white: 74 * 219 >> 6", 235, 128, 128, {253, 253, 253, 0}},
        {"full luma clamps", 255, 128, 128, {255, 255, 255, 0}},
        {"luma below black clamps", 5, 128, 128, {0, 0, 0, 0}},
        // Y' 65, U' -38, V' 112: blue (4810 - 4902) >> 6 = -2, green (4810 - 4874) >> 6 = -1, red 16234 >> 6.
        {"saturated red", 81, 90, 240, {0, 0, 253, 0}},
        // Y' 112, U' -64, V' 64: green 6560 >> 6 = 102.5 and red 14816 >> 6 = 231.5 round down.
        {"orange, halves round down", 128, 64, 192, {0, 102, 231, 0}},
        // Y' 25, U' 111, V' -128: blue 16169 >> 6; green (1850 + 3881) >> 6; red (1850 - 13056) clamps.
        {"saturated blue-green", 41, 239, 0, {252, 89, 0, 0}},
        // 74 * 239 + 129 * 127 passes 32767: the 16-bit sum saturates, the clamp gives 255 all the same; green
        // (17686 - 3175) >> 6.
        {"blue beyond 16 bits", 255, 255, 128, {255, 226, 255, 0}},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ConvertFlat(c.y, c.u, c.v), c.bgrx);
    }
}

TEST(Converter, OneChromaSampleCoversTwoByTwoPixelsAndRowsRoundUpToSixteen)
{
    // A 17x3 picture: rows of 32 pixels, and a fourth row for the odd height.
    const int yStride = 32, uvStride = 16, pitch = 40 * 4;
    std::vector<unsigned char> luma(static_cast<std::size_t>(yStride * 4), 16);
    std::vector<unsigned char> cb(static_cast<std::size_t>(uvStride * 2), 128), cr = cb;
    cr[1] = 240;             // chroma column 1 of row pair 0: pixels 2 and 3 of rows 0 and 1
    cr[uvStride + 0] = 240;  // chroma column 0 of row pair 1: pixels 0 and 1 of rows 2 and 3
    std::vector<unsigned char> out(static_cast<std::size_t>(pitch * 5), 0xAA);
    ConvertYUVFrame(out.data(), pitch, luma.data(), cb.data(), cr.data(), yStride, uvStride, 17, 3);

    auto red = [&](int x, int row) { return out[static_cast<std::size_t>(row * pitch + x * 4 + 2)]; };
    const unsigned char tinted = (102 * 112) >> 6;
    for (int row = 0; row < 4; ++row) {
        for (int x = 0; x < 4; ++x) {
            const bool expect = row < 2 ? x >= 2 : x < 2;
            EXPECT_EQ(red(x, row), expect ? tinted : 0) << "x " << x << " row " << row;
        }
    }
    EXPECT_EQ(red(31, 3), 0) << "the 32nd pixel of the extra row is converted";
    EXPECT_EQ(red(32, 0), 0xAA) << "nothing beyond 32 pixels";
    EXPECT_EQ(red(0, 4), 0xAA) << "nothing beyond the row pair";
}

TEST(Converter, FlipWritesTheRowsUpwards)
{
    std::vector<unsigned char> luma(16 * 2, 16), cb(8, 128), cr(8, 128);
    for (int x = 0; x < 16; ++x) luma[static_cast<std::size_t>(x)] = 235;  // row 0 white, row 1 black
    std::vector<unsigned char> out(16 * 4 * 2, 0xAA);
    YUV420ToRGB32_MMX(out.data(), 16 * 4, luma.data(), cb.data(), cr.data(), 16, 8, 16, 2, 1);
    EXPECT_EQ(out[0], 0) << "the last row comes first";
    EXPECT_EQ(out[16 * 4], 253);
}
