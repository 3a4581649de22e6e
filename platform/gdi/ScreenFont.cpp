#include "platform/gdi/ScreenFont.h"

#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include "platform/gdi/FaceCell.h"
#include "platform/gdi/NativeOutline.h"
#include "platform/text/Utf8.h"

namespace platform {

namespace {

constexpr int kDefaultEmPixels = 12;  // a height of 0 asks for the default size

LONG Round(double v) { return static_cast<LONG>(std::lround(v)); }

// 26.6 to whole pixels, rounding down or up.
LONG Floor(FT_Pos v) { return static_cast<LONG>(v >> 6); }
LONG Ceil(FT_Pos v) { return static_cast<LONG>((v + 63) >> 6); }

}  // namespace

ScreenFont::ScreenFont(const std::wstring& face, int height, int weight, bool italic, bool underline, BYTE charSet)
    : ScreenFont(MatchFace(ToUtf8(face), weight >= FW_BOLD, italic), height, weight, italic, underline, charSet)
{
}

ScreenFont::ScreenFont(const MatchedFace& matched, int height, int weight, bool italic, bool underline,
                       BYTE charSet)
{
    m_family = matched.family;
    if (matched.file.empty() || FT_Init_FreeType(&m_library) != 0) {
        m_library = nullptr;
        return;
    }
    // The classic TrueType interpreter hints both directions, as GDI does: stems on whole pixels, whole-pixel
    // advances from the font's own hinting.
    FT_UInt interpreter = TT_INTERPRETER_VERSION_35;
    FT_Property_Set(m_library, "truetype", "interpreter-version", &interpreter);
    if (FT_New_Face(m_library, matched.file.c_str(), matched.index, &m_face) != 0) {
        m_face = nullptr;
        return;
    }

    const double upem = m_face->units_per_EM > 0 ? m_face->units_per_EM : 2048;
    const FaceCell faceCell = WindowsCell(m_face);
    double ascent = faceCell.ascent;
    double descent = faceCell.descent;
    const double average = faceCell.average;
    if (ascent + descent <= 0) {
        ascent = upem * 0.8;
        descent = upem * 0.2;
    }

    // A positive height is the cell, a negative one the em; the cell stays exactly the requested height.
    double emPixels = height > 0 ? height * upem / (ascent + descent) : height < 0 ? -height : kDefaultEmPixels;
    const double unit = emPixels / upem;
    FT_Set_Char_Size(m_face, 0, static_cast<FT_F26Dot6>(std::lround(emPixels * 64)), 72, 72);

    const LONG cell = height > 0 ? height : Round((ascent + descent) * unit);
    m_metrics.tmAscent = Round(ascent * unit);
    m_metrics.tmDescent = cell - m_metrics.tmAscent;
    m_metrics.tmHeight = cell;
    m_metrics.tmInternalLeading = cell - Round(emPixels);
    m_metrics.tmAveCharWidth = Round(average * unit);
    m_metrics.tmMaxCharWidth = Round(m_face->max_advance_width * unit);
    m_metrics.tmWeight = weight > 0 ? weight : FW_NORMAL;
    m_metrics.tmDigitizedAspectX = 96;
    m_metrics.tmDigitizedAspectY = 96;
    m_metrics.tmFirstChar = 0x20;
    m_metrics.tmLastChar = 0xFFFC;
    m_metrics.tmDefaultChar = 0x1F;
    m_metrics.tmBreakChar = 0x20;
    m_metrics.tmItalic = italic ? 1 : 0;
    m_metrics.tmUnderlined = underline ? 1 : 0;
    m_metrics.tmPitchAndFamily = FT_IS_FIXED_WIDTH(m_face) ? 0 : 1;
    m_metrics.tmCharSet = charSet;
}

ScreenFont::~ScreenFont()
{
    if (m_face != nullptr) FT_Done_Face(m_face);
    if (m_library != nullptr) FT_Done_FreeType(m_library);
}

bool ScreenFont::LoadGlyph(UINT character)
{
    if (m_face == nullptr) return false;
    const FT_UInt index = FT_Get_Char_Index(m_face, static_cast<FT_ULong>(character));
    return FT_Load_Glyph(m_face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0;
}

ABC ScreenFont::Widths(UINT character)
{
    if (!LoadGlyph(character)) return ABC{0, 0, 0};
    const FT_Glyph_Metrics& m = m_face->glyph->metrics;
    const int advance = static_cast<int>((m_face->glyph->advance.x + 32) >> 6);
    if (m.width <= 0) return ABC{0, 0, advance};
    const LONG left = Floor(m.horiBearingX);
    const LONG right = Ceil(m.horiBearingX + m.width);
    return ABC{left, static_cast<UINT>(right - left), advance - right};
}

bool ScreenFont::Outline(UINT character, GLYPHMETRICS* metrics, std::vector<unsigned char>* buffer)
{
    if (!LoadGlyph(character)) return false;
    const FT_GlyphSlot glyph = m_face->glyph;
    if (glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    const FT_Glyph_Metrics& m = glyph->metrics;
    const LONG left = Floor(m.horiBearingX);
    const LONG top = Ceil(m.horiBearingY);
    // GDI gives an empty glyph a 1 x 1 black box.
    metrics->gmBlackBoxX = m.width > 0 ? static_cast<UINT>(Ceil(m.horiBearingX + m.width) - left) : 1;
    metrics->gmBlackBoxY = m.height > 0 ? static_cast<UINT>(top - Floor(m.horiBearingY - m.height)) : 1;
    metrics->gmptGlyphOrigin = POINT{m.width > 0 ? left : 0, m.height > 0 ? top : 0};
    metrics->gmCellIncX = static_cast<short>((glyph->advance.x + 32) >> 6);
    metrics->gmCellIncY = 0;
    *buffer = NativeOutline(glyph->outline);
    return true;
}

}  // namespace platform
