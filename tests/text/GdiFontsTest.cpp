// Screen fonts of the platform layer: face resolution, cell metrics, widths and the native outline buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/FaceMatch.h"
#include "platform/gdi/ScreenFont.h"
#include "platform/win/Windows.h"
#include "text/NativeOutlineReader.h"

using namespace testing_support;

namespace {

const MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

class GdiFonts : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_previous != nullptr) SelectObject(m_dc, m_previous);
        for (HFONT font : m_fonts) EXPECT_TRUE(DeleteObject(font));
        ReleaseDC(nullptr, m_dc);
    }

    HFONT Font(int height, bool bold = false, bool italic = false, const wchar_t* face = L"Arial")
    {
        HFONT font = CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, FALSE, FALSE, RUSSIAN_CHARSET,
                                 0, 0, 0, 0, face);
        m_fonts.push_back(font);
        return font;
    }
    void Select(HFONT font)
    {
        HGDIOBJ previous = SelectObject(m_dc, font);
        ASSERT_NE(previous, nullptr);
        if (m_previous == nullptr) m_previous = previous;
    }
    TEXTMETRICW Metrics()
    {
        TEXTMETRICW tm{};
        EXPECT_TRUE(GetTextMetricsW(m_dc, &tm));
        return tm;
    }
    int Advance(wchar_t c)
    {
        ABC abc{};
        EXPECT_TRUE(GetCharABCWidthsW(m_dc, c, c, &abc));
        return abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
    }
    int Width(const std::wstring& text)
    {
        int width = 0;
        for (wchar_t c : text) width += Advance(c);
        return width;
    }
    std::vector<unsigned char> Outline(wchar_t c, GLYPHMETRICS* gm)
    {
        const DWORD size = GetGlyphOutlineW(m_dc, c, GGO_NATIVE, gm, 0, nullptr, &kIdentity);
        EXPECT_NE(size, GDI_ERROR);
        std::vector<unsigned char> buffer(size == GDI_ERROR ? 0 : size);
        if (size != 0 && size != GDI_ERROR) {
            EXPECT_EQ(GetGlyphOutlineW(m_dc, c, GGO_NATIVE, gm, size, buffer.data(), &kIdentity), size);
        }
        return buffer;
    }

    HDC m_dc = GetDC(nullptr);
    HGDIOBJ m_previous = nullptr;
    std::vector<HFONT> m_fonts;
};

}  // namespace

TEST(FaceMatch, ArialResolvesToLiberationSansInEveryStyle)
{
    struct Case {
        bool bold, italic;
        const char* file;
    };
    const Case cases[] = {
        {false, false, "LiberationSans-Regular.ttf"},
        {true, false, "LiberationSans-Bold.ttf"},
        {false, true, "LiberationSans-Italic.ttf"},
        {true, true, "LiberationSans-BoldItalic.ttf"},
    };
    for (const Case& c : cases) {
        const platform::MatchedFace face = platform::MatchFace("Arial", c.bold, c.italic);
        EXPECT_EQ(face.family, "Liberation Sans");
        EXPECT_NE(face.file.find(c.file), std::string::npos) << face.file;
    }
    platform::ScreenFont font(L"Arial", 16, FW_NORMAL, false, false, RUSSIAN_CHARSET);
    EXPECT_TRUE(font.Valid());
    EXPECT_EQ(font.Family(), "Liberation Sans");
}

TEST_F(GdiFonts, CellHeightIsTheRequestedHeightSplitIntoAscentAndDescent)
{
    Select(Font(16));
    TEXTMETRICW tm = Metrics();
    // Arial's cell at 16 pixels, as GDI reports it.
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAscent, 13);
    EXPECT_EQ(tm.tmDescent, 3);
    EXPECT_EQ(tm.tmCharSet, RUSSIAN_CHARSET);
    for (int height : {10, 12, 20, 24, 33, 48}) {
        SCOPED_TRACE(height);
        Select(Font(height));
        tm = Metrics();
        EXPECT_EQ(tm.tmHeight, height);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, height);
        EXPECT_GT(tm.tmAscent, 3 * tm.tmDescent);
    }
    Select(Font(-16));
    EXPECT_GT(Metrics().tmHeight, 16) << "a negative height is the em, smaller than the cell";
}

TEST_F(GdiFonts, AdvancesAreWholePixelsThatFollowTheStyle)
{
    Select(Font(16));
    EXPECT_GT(Advance(L'W'), Advance(L'i'));
    EXPECT_EQ(Advance(L'1'), Advance(L'8')) << "figures share one width";
    const int plain = Width(L"Hello");
    EXPECT_GE(plain, 30);
    EXPECT_LE(plain, 40);
    const int cyrillic = Width(L"Привет");
    EXPECT_GT(cyrillic, 35);
    EXPECT_LT(cyrillic, 55);
    ABC range[3]{};
    ASSERT_TRUE(GetCharABCWidthsW(m_dc, L'a', L'c', range));
    EXPECT_EQ(range[1].abcA + static_cast<int>(range[1].abcB) + range[1].abcC, Advance(L'b'));
    ABC space{};
    ASSERT_TRUE(GetCharABCWidthsW(m_dc, L' ', L' ', &space));
    EXPECT_EQ(space.abcB, 0u);
    EXPECT_GT(space.abcC, 0);

    Select(Font(16, true));
    EXPECT_GT(Width(L"Hello"), plain);
    Select(Font(32));
    EXPECT_GE(Width(L"Hello"), 2 * plain - 5);
    EXPECT_FALSE(GetCharABCWidthsW(m_dc, L'c', L'a', range)) << "an empty range";
}

TEST_F(GdiFonts, NativeOutlinesReadBackAsClosedContours)
{
    Select(Font(32));
    const TEXTMETRICW tm = Metrics();
    struct Case {
        wchar_t c;
        std::size_t polygons;
        bool curves;
        bool lines;
    };
    const Case cases[] = {
        {L'I', 1, false, true}, {L'o', 2, true, false}, {L'A', 2, true, true}, {L'B', 3, true, true},
        {L'Ж', 1, true, true},  {L'б', 2, true, true},  {L'я', 2, true, true},  {L'Ё', 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.c));
        GLYPHMETRICS gm{};
        const auto polygons = ReadOutline(Outline(c.c, &gm));
        ASSERT_EQ(polygons.size(), c.polygons);
        bool curves = false;
        bool lines = false;
        for (const auto& polygon : polygons) {
            EXPECT_EQ(polygon.type, TT_POLYGON_TYPE);
            ASSERT_FALSE(polygon.records.empty());
            for (const auto& record : polygon.records) {
                ASSERT_FALSE(record.points.empty());
                if (record.type == TT_PRIM_QSPLINE) {
                    curves = true;
                    EXPECT_GE(record.points.size(), 2u) << "off-curve points and the on-curve point after them";
                } else {
                    EXPECT_EQ(record.type, TT_PRIM_LINE);
                    lines = true;
                }
                for (const POINTFX& p : record.points) {
                    // Inside the cell: x from about the pen to the advance, y between descent and ascent.
                    EXPECT_GE(ToDouble(p.x), -2.0);
                    EXPECT_LE(ToDouble(p.x), gm.gmCellIncX + 2.0);
                    EXPECT_GE(ToDouble(p.y), -tm.tmDescent - 1.0);
                    EXPECT_LE(ToDouble(p.y), tm.tmAscent + 1.0);
                }
            }
            // A contour of curves alone ends its last spline back on the start point.
            if (!c.lines) {
                EXPECT_TRUE(SamePoint(polygon.records.back().points.back(), polygon.start));
            }
        }
        EXPECT_EQ(curves, c.curves);
        EXPECT_EQ(lines, c.lines);
        EXPECT_GT(gm.gmBlackBoxX, 1u);
        EXPECT_GT(gm.gmBlackBoxY, 1u);
        EXPECT_EQ(gm.gmCellIncX, Advance(c.c));
    }
}

TEST_F(GdiFonts, OutlineBufferRulesAndFailures)
{
    Select(Font(16));
    GLYPHMETRICS gm{};
    EXPECT_EQ(GetGlyphOutlineW(m_dc, L' ', GGO_NATIVE, &gm, 0, nullptr, &kIdentity), 0u) << "a space has no outline";
    EXPECT_EQ(gm.gmCellIncX, Advance(L' '));

    const DWORD size = GetGlyphOutlineW(m_dc, L'g', GGO_NATIVE, &gm, 0, nullptr, &kIdentity);
    ASSERT_GT(size, 16u);
    std::vector<unsigned char> small(size - 1);
    EXPECT_EQ(GetGlyphOutlineW(m_dc, L'g', GGO_NATIVE, &gm, size - 1, small.data(), &kIdentity), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineW(m_dc, L'g', 1, &gm, 0, nullptr, &kIdentity), GDI_ERROR) << "only the native format";
    EXPECT_EQ(GetGlyphOutlineW(m_dc, L'g', GGO_NATIVE, &gm, 0, nullptr, nullptr), GDI_ERROR);

    // A character the face lacks answers with the face's default glyph, as GDI does.
    EXPECT_NE(GetGlyphOutlineW(m_dc, 0x4E00, GGO_NATIVE, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
    EXPECT_GT(Advance(0x4E00), 0);

    HDC other = GetDC(nullptr);
    EXPECT_EQ(GetGlyphOutlineW(other, L'g', GGO_NATIVE, &gm, 0, nullptr, &kIdentity), GDI_ERROR)
        << "a context without a font has no outlines";
    ABC abc{};
    EXPECT_FALSE(GetCharABCWidthsW(other, L'g', L'g', &abc));
    EXPECT_FALSE(GetCharABCWidthsW(nullptr, L'g', L'g', &abc));
    ReleaseDC(nullptr, other);
}

TEST_F(GdiFonts, SelectedFontsAreNotDeletedAndForeignHandlesAreRefused)
{
    HFONT font = Font(16);
    Select(font);
    EXPECT_FALSE(DeleteObject(font)) << "still selected";
    HGDIOBJ mine = SelectObject(m_dc, m_previous);
    EXPECT_EQ(mine, static_cast<HGDIOBJ>(font));
    m_previous = nullptr;

    HFONT gone = CreateFontW(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, RUSSIAN_CHARSET, 0, 0, 0, 0, L"Arial");
    EXPECT_TRUE(DeleteObject(gone));
    EXPECT_FALSE(DeleteObject(gone)) << "a handle is deleted once";
    EXPECT_EQ(SelectObject(m_dc, gone), nullptr) << "a deleted font cannot be selected";
    EXPECT_EQ(SelectObject(m_dc, GetStockObject(BLACK_BRUSH)), nullptr);
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(ReleaseDC(nullptr, nullptr), 0);
}
