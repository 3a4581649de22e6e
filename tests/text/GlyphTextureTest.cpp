// Fonts of the resource manager, glyph paths and glyph textures shared by key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/text/IMGlyphPath.h"
#include "render/ManagerFixture.h"

namespace {

constexpr D3DCOLOR kWhite = 0xFFFFFFFF;
constexpr D3DCOLOR kGrey = 0x00AFAFAF;

class GlyphTextures : public ManagerTest {
protected:
    int Glyph(const std::wstring& key, wchar_t c, D3DCOLOR colour = kWhite, D3DCOLOR back = kGrey,
              bool underline = false, bool bold = false, int height = 16)
    {
        return m_rm->CreateGlyphTexture(key, &c, colour, height, L"Arial", false, bold, underline, back);
    }
    // The texel of the glyph's cell at (x, y), y from the top.
    D3DCOLOR Texel(int handle, int x, int y)
    {
        D3DCOLOR t = 0;
        EXPECT_TRUE(m_rm->ReadTexel(handle, x, y, &t));
        return t;
    }
    int Count(int handle, D3DCOLOR value, int rowFrom = 0, int rowTo = -1)
    {
        const int w = m_rm->GetTextureWidth(handle);
        const int h = rowTo < 0 ? m_rm->GetTextureHeight(handle) : rowTo;
        int n = 0;
        for (int y = rowFrom; y < h; ++y) {
            for (int x = 0; x < w; ++x) n += Texel(handle, x, y) == value ? 1 : 0;
        }
        return n;
    }
};

}  // namespace

TEST_F(GlyphTextures, FontsAreMadeOncePerFaceHeightBoldAndItalic)
{
    IMFontManager& fonts = m_rm->GetFontManager();
    const int plain = fonts.GetFont(L"Arial", 16, false, false, false);
    EXPECT_EQ(fonts.GetFont(L"Arial", 16, false, false, true), plain) << "underline is drawn by the path";
    EXPECT_NE(fonts.GetFont(L"Arial", 16, true, false, false), plain);
    EXPECT_NE(fonts.GetFont(L"Arial", 16, false, true, false), plain);
    EXPECT_NE(fonts.GetFont(L"Arial", 17, false, false, false), plain);
    EXPECT_NE(fonts.GetFont(L"arial", 16, false, false, false), plain) << "faces compare case-sensitively";
    EXPECT_EQ(fonts.GetFontCount(), 5);
    EXPECT_EQ(fonts.GetTextMetrics(plain).tmHeight, 16);

    const ABC abc = fonts.GetCharABC(plain, L'Ж');
    EXPECT_GT(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, 8);
    EXPECT_EQ(fonts.GetGlyphOutlineSize(plain, L' '), 0u);
    EXPECT_EQ(fonts.GetGlyphOutline(plain, L'Ж'), fonts.GetGlyphOutline(plain, L'Ж')) << "one buffer per character";
    EXPECT_GT(fonts.GetGlyphMetrics(plain, L'Ж').gmBlackBoxX, 5u);
    EXPECT_EQ(fonts.GetGlyphOutlineSize(99, L'A'), GDI_ERROR) << "an unknown font";
    EXPECT_EQ(fonts.GetCharABC(-1, L'A').abcC, 0);
}

TEST_F(GlyphTextures, PathHoldsTheOutlineInCellCoordinatesAndTheUnderlineBar)
{
    IMGlyphPath path;
    double x = 1;
    double y = 1;
    EXPECT_EQ(path.vertex(&x, &y), IMGlyphPath::kStop) << "a new path is empty";

    path.SetFont(L"Arial", 16, false, false, false);
    ASSERT_TRUE(path.LoadGlyph(L'o'));
    EXPECT_EQ(path.GetTextHeight(), 16);
    EXPECT_EQ(path.GetAdvance(), m_rm->GetFontManager().GetCharABC(0, L'o').abcA +
                                     static_cast<int>(m_rm->GetFontManager().GetCharABC(0, L'o').abcB) +
                                     m_rm->GetFontManager().GetCharABC(0, L'o').abcC);
    std::vector<unsigned> commands;
    double minY = 99, maxY = -99;
    path.rewind(0);
    for (unsigned c; (c = path.vertex(&x, &y)) != IMGlyphPath::kStop;) {
        commands.push_back(c);
        if (c != IMGlyphPath::kEndPolygon) {
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), IMGlyphPath::kMoveTo);
    EXPECT_EQ(commands.back(), IMGlyphPath::kEndPolygon);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), IMGlyphPath::kEndPolygon), 2) << "two contours";
    EXPECT_EQ(std::count(commands.begin(), commands.end(), IMGlyphPath::kCurve3) % 2, 0) << "control and end pairs";
    // The baseline lies at y = descent (3): 'o' sits on it and reaches the x-height.
    EXPECT_NEAR(minY, 3.0, 0.6);
    EXPECT_GE(maxY, 9.5);
    EXPECT_LT(maxY, 13.0);

    IMGlyphPath underlined;
    underlined.SetFont(L"Arial", 16, false, false, true);
    ASSERT_TRUE(underlined.LoadGlyph(L' '));
    std::vector<std::pair<double, double>> points;
    for (unsigned c; (c = underlined.vertex(&x, &y)) != IMGlyphPath::kStop;) {
        if (c != IMGlyphPath::kEndPolygon) points.emplace_back(x, y);
    }
    const double a = underlined.GetAdvance();
    // Descent 3: the bar spans 3 / 15 = 0 to 3 / 2 = 1, the whole advance wide.
    const std::vector<std::pair<double, double>> bar{{0, 1}, {a, 1}, {a, 0}, {0, 0}};
    EXPECT_EQ(points, bar);
}

TEST_F(GlyphTextures, CellIsTheBackColourWithTheGlyphInTheTextColour)
{
    const int t = Glyph(L"I", L'I', 0xFF102030, 0x80405060);
    IMGlyphPath path;
    path.SetFont(L"Arial", 16, false, false, false);
    path.LoadGlyph(L'I');
    ASSERT_EQ(m_rm->GetTextureWidth(t), path.GetAdvance());
    ASSERT_EQ(m_rm->GetTextureHeight(t), 16);
    EXPECT_EQ(Texel(t, 0, 0), 0x80405060u) << "the back colour exactly, alpha included";
    EXPECT_EQ(Texel(t, 0, 15), 0x80405060u);
    // I stands on the baseline (row 12 is its last) and reaches the cap height (row 3), a stem in every row.
    for (int y = 0; y < 16; ++y) {
        int inked = 0;
        for (int x = 0; x < m_rm->GetTextureWidth(t); ++x) {
            const D3DCOLOR texel = Texel(t, x, y);
            if (texel >= 0xF0000000u) {
                ++inked;
                EXPECT_LE((texel >> 16) & 0xFF, 0x14u) << "coverage mixes the text colour in";
            }
        }
        if (y >= 3 && y <= 12) {
            EXPECT_GE(inked, 1) << "row " << y;
        } else {
            EXPECT_EQ(inked, 0) << "row " << y;
        }
    }
    m_rm->Release(t);
}

TEST_F(GlyphTextures, UnderlineIsTheBottomRowAndAZeroOutlineKeepsIt)
{
    const int plain = Glyph(L"sp", L' ', kWhite, 0xFF000000);
    const int under = Glyph(L"spu", L' ', kWhite, 0xFF000000, true);
    const int w = m_rm->GetTextureWidth(under);
    EXPECT_EQ(Count(plain, kWhite), 0) << "a space is an empty cell";
    EXPECT_EQ(Count(under, kWhite, 15, 16), w) << "the bar fills the bottom row";
    EXPECT_EQ(Count(under, kWhite, 0, 15), 0);
    m_rm->Release(plain);
    m_rm->Release(under);
}

TEST_F(GlyphTextures, SameKeySharesOneTextureCountedByReferences)
{
    const int first = Glyph(L"keyA", L'A');
    const std::vector<std::uint32_t> pixels = CopyTexels(first);
    EXPECT_EQ(Glyph(L"keyA", L'B', 0xFF00FF00), first) << "the key alone decides";
    EXPECT_EQ(CopyTexels(first), pixels) << "re-requesting does not paint again";
    EXPECT_NE(Glyph(L"keyA2", L'A'), first);
    m_rm->Release(first);
    EXPECT_EQ(m_rm->FindTexture(L"keyA"), first) << "one reference is left";
    m_rm->Release(first);
    EXPECT_NE(m_rm->FindTexture(L"keyA"), first);
    m_rm->Release(L"keyA2");
}

TEST_F(GlyphTextures, GlyphSurvivesDeviceTextureLossFromItsCopy)
{
    const int t = Glyph(L"W", L'W');
    const std::vector<std::uint32_t> before = DeviceTexels(t);
    m_rm->ReleaseDeviceTexture(t);
    m_rm->RestoreTexture(t);
    EXPECT_EQ(DeviceTexels(t), before);
    m_rm->Release(t);
}

TEST_F(GlyphTextures, LackOfVideoMemoryEvictsAnotherOrGivesUp)
{
    const int a = Glyph(L"a", L'a');
    platform::SoftwareDeviceControl::SetVideoMemoryBudget(platform::SoftwareDeviceControl::VideoMemoryInUse());
    const int b = Glyph(L"b", L'b');
    ASSERT_NE(b, IMResourceManager::kNoTexture);
    EXPECT_GT(CopyTexels(a).size(), 0u) << "the evicted glyph keeps its copy";

    platform::SoftwareDeviceControl::SetVideoMemoryBudget(1);
    for (int t = 0; t < 40; ++t) m_rm->ReleaseDeviceTexture(t);
    EXPECT_EQ(Glyph(L"c", L'c'), IMResourceManager::kNoTexture) << "nothing left to evict: no endless retry";
    m_rm->Release(a);
    m_rm->Release(b);
}
