#include "platform/print/PrintFont.h"

#include "platform/gdi/FaceCell.h"
#include "platform/gdi/FaceMatch.h"

#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace platform {

namespace {

LONG Scale(long fontUnits, int emPixels, int unitsPerEm)
{
    return static_cast<LONG>(std::lround(static_cast<double>(fontUnits) * emPixels / unitsPerEm));
}

}  // namespace

PrintFont::PrintFont(const std::string& face, int emPixels) : m_emPixels(emPixels)
{
    const MatchedFace matched = MatchFace(face, false, false);
    m_file = matched.file;
    m_family = matched.family;
    m_index = matched.index;

    if (m_file.empty() || emPixels <= 0 || FT_Init_FreeType(&m_library) != 0) return;
    if (FT_New_Face(m_library, m_file.c_str(), m_index, &m_face) != 0) {
        m_face = nullptr;
        return;
    }
    FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(emPixels));

    // GDI's cell: the Windows ascent and descent of the OS/2 table; external leading is the part of the line gap
    // that the cell does not already hold.
    const int upem = m_face->units_per_EM;
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_HHEA));
    const FaceCell cell = WindowsCell(m_face);
    const long ascent = cell.ascent;
    const long descent = cell.descent;
    const long average = cell.average;
    long lineGap = hhea != nullptr ? hhea->Line_Gap : 0;
    long hheaHeight = hhea != nullptr ? hhea->Ascender - hhea->Descender : ascent + descent;
    long external = lineGap - ((ascent + descent) - hheaHeight);

    m_metrics.tmAscent = Scale(ascent, emPixels, upem);
    m_metrics.tmDescent = Scale(descent, emPixels, upem);
    m_metrics.tmHeight = m_metrics.tmAscent + m_metrics.tmDescent;
    m_metrics.tmInternalLeading = m_metrics.tmHeight - emPixels;
    m_metrics.tmExternalLeading = external > 0 ? Scale(external, emPixels, upem) : 0;
    m_metrics.tmAveCharWidth = Scale(average, emPixels, upem);
    m_metrics.tmMaxCharWidth = Scale(m_face->max_advance_width, emPixels, upem);
    m_metrics.tmWeight = (m_face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
    m_metrics.tmDigitizedAspectX = 300;
    m_metrics.tmDigitizedAspectY = 300;
    m_metrics.tmFirstChar = 0x20;
    m_metrics.tmLastChar = 0xFFFC;
    m_metrics.tmDefaultChar = 0x1F;
    m_metrics.tmBreakChar = 0x20;
    m_metrics.tmItalic = (m_face->style_flags & FT_STYLE_FLAG_ITALIC) ? 1 : 0;
    m_metrics.tmCharSet = 204;  // RUSSIAN_CHARSET
}

PrintFont::~PrintFont()
{
    if (m_face != nullptr) FT_Done_Face(m_face);
    if (m_library != nullptr) FT_Done_FreeType(m_library);
}

unsigned PrintFont::GlyphIndex(wchar_t c) const
{
    return m_face != nullptr ? FT_Get_Char_Index(m_face, static_cast<FT_ULong>(c)) : 0;
}

int PrintFont::Advance(wchar_t c) const
{
    if (m_face == nullptr) return 0;
    if (auto it = m_advances.find(c); it != m_advances.end()) return it->second;
    int advance = 0;
    if (FT_Load_Glyph(m_face, GlyphIndex(c), FT_LOAD_DEFAULT) == 0) {
        advance = static_cast<int>((m_face->glyph->advance.x + 32) >> 6);
    }
    m_advances.emplace(c, advance);
    return advance;
}

int PrintFont::Width(std::wstring_view text) const
{
    int width = 0;
    for (wchar_t c : text) width += Advance(c);
    return width;
}

}  // namespace platform
