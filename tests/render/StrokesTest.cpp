// Lines and dots drawn into textures with AGG; edge values were made with the AGG this project builds with.
#include <gtest/gtest.h>

#include <cstring>

#include "render/ManagerFixture.h"

namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;

struct Golden {
    int x;
    int y;
    std::uint32_t argb;
};

class Strokes : public ManagerTest {
protected:
    int Canvas(int w = 32, int h = 32) { return m_rm->CreateTexture(L"canvas", w, h, D3DFMT_A8R8G8B8); }
    std::uint32_t At(int handle, int x, int y) { return DeviceTexels(handle)[static_cast<std::size_t>(y * 32 + x)]; }
    void ExpectGolden(int handle, const std::vector<Golden>& values)
    {
        const auto texels = DeviceTexels(handle);
        for (const Golden& g : values) {
            EXPECT_EQ(texels[static_cast<std::size_t>(g.y * 32 + g.x)], g.argb) << std::hex << g.x << "," << g.y;
        }
    }
};

}  // namespace

TEST_F(Strokes, ALineIsATwoPixelBlackStrokeWithButtEnds)
{
    const int canvas = Canvas();
    EXPECT_EQ(m_rm->DrawLine(canvas, 4, 10, 24, 10), 0);
    const auto texels = DeviceTexels(canvas);
    for (int y = 7; y <= 12; ++y) {
        for (int x = 2; x <= 26; ++x) {
            const bool covered = (y == 9 || y == 10) && x >= 4 && x < 24;
            ASSERT_EQ(texels[static_cast<std::size_t>(y * 32 + x)], covered ? kBlack : 0u) << x << "," << y;
        }
    }
}

TEST_F(Strokes, AntiAliasedEdgesMatchThisAgg)
{
    const int line = Canvas();
    m_rm->DrawLine(line, 2, 3, 17, 11);
    ExpectGolden(line, {{1, 3, 0x40000000u}, {2, 2, 0x9A000000u}, {3, 2, 0x56000000u}, {4, 2, 0x02000000u},
                        {2, 3, kBlack}, {4, 3, 0xCC000000u}, {7, 7, 0x1B000000u}, {8, 7, 0x99000000u},
                        {9, 7, 0xFC000000u}, {14, 11, 0x02000000u}, {16, 11, 0x9A000000u}, {17, 11, 0u}});

    const int dot = m_rm->CreateTexture(L"dot", 32, 32, D3DFMT_A8R8G8B8);
    m_rm->DrawDot(dot, 16, 16, &dot);
    ExpectGolden(dot, {{16, 9, 0u}, {15, 10, 0x60000000u}, {14, 10, 0x3C000000u}, {13, 10, 0x01000000u},
                       {13, 11, 0xD0000000u}, {14, 11, 0xF4000000u}, {10, 15, 0x66000000u}, {11, 15, 0xF5000000u},
                       {16, 16, kBlack}, {12, 12, 0xF3000000u}, {13, 13, kBlack}, {9, 16, 0u}, {20, 18, 0xDF000000u}});
}

TEST_F(Strokes, ADotWithoutFillIsOnlyTheRing)
{
    const int dot = Canvas();
    m_rm->DrawDot(dot, 16, 16, nullptr);
    ExpectGolden(dot, {{10, 15, 0x66000000u}, {11, 15, 0xA0000000u}, {12, 15, 0u}, {13, 11, 0xC4000000u},
                       {14, 11, 0xDB000000u}, {15, 11, 0xA0000000u}, {16, 16, 0u}, {14, 16, 0u}, {18, 14, 0u}});
}

TEST_F(Strokes, NothingIsDrawnOutsideTheSurfaceOrForAPointLongLine)
{
    const int canvas = Canvas(21, 21);
    m_rm->DrawLine(canvas, 7, 7, 7, 7);
    EXPECT_EQ(DeviceTexels(canvas), std::vector<std::uint32_t>(32 * 32, 0u));

    m_rm->DrawLine(canvas, -40, 5, 100, 5);
    m_rm->DrawLine(canvas, 3, -50, 3, 500);
    m_rm->DrawDot(canvas, 0, 31, &canvas);
    m_rm->DrawDot(canvas, 200, 200, &canvas);
    const auto texels = DeviceTexels(canvas);
    EXPECT_EQ(texels[4 * 32 + 0], kBlack);
    EXPECT_EQ(texels[5 * 32 + 31], kBlack) << "drawn up to the surface's edge";
    EXPECT_EQ(texels[31 * 32 + 3], kBlack);
    EXPECT_EQ(texels[31 * 32 + 0], kBlack);
    // Handles that name no texture draw nothing anywhere.
    EXPECT_EQ(m_rm->DrawLine(IMResourceManager::kNoTexture, 0, 0, 10, 10), 0);
    EXPECT_EQ(m_rm->DrawDot(77, 1, 1, &canvas), 0);
}

TEST_F(Strokes, DrawingAgainDarkensOnlyWhatWasNotYetOpaque)
{
    const int canvas = Canvas();
    m_rm->ProcessTexture(canvas, [](unsigned char* bits, int pitch, int height) {
        std::memset(bits, 0xFF, static_cast<std::size_t>(pitch) * height);
    });
    m_rm->DrawLine(canvas, 2, 3, 17, 11);
    const std::uint32_t edge = At(canvas, 2, 2);
    EXPECT_EQ(edge, 0xFF656565u) << "an opaque white pixel moves towards black by the coverage 0x9A";
    EXPECT_EQ(At(canvas, 2, 3), kBlack);
    m_rm->DrawLine(canvas, 2, 3, 17, 11);
    EXPECT_EQ(At(canvas, 2, 3), kBlack);
    EXPECT_LT(At(canvas, 2, 2) & 0xFF, edge & 0xFF);

    const int clear = m_rm->CreateTexture(L"clear", 32, 32, D3DFMT_A8R8G8B8);
    m_rm->DrawLine(clear, 2, 3, 17, 11);
    m_rm->DrawLine(clear, 2, 3, 17, 11);
    EXPECT_GT(At(clear, 2, 2) >> 24, 0x9Au) << "a half-covered edge drawn twice is more opaque";
}
