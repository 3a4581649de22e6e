#include "framework/text/IMFontManager.h"

namespace {

// Selects a font into the context for the lifetime of one query.
class Selected {
public:
    Selected(HDC dc, HFONT font) : m_dc(dc), m_previous(SelectObject(dc, font)) {}
    ~Selected()
    {
        if (m_previous != nullptr) SelectObject(m_dc, m_previous);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

}  // namespace

IMFontManager::~IMFontManager()
{
    for (IMFontEntry* entry : m_fonts) delete entry;
    m_fonts.clear();
    if (m_dc != nullptr) ReleaseDC(nullptr, m_dc);
}

IMFontEntry* IMFontManager::Entry(int font) const
{
    if (font < 0 || static_cast<std::size_t>(font) >= m_fonts.size()) return nullptr;
    return m_fonts[static_cast<std::size_t>(font)];
}

int IMFontManager::GetFont(const std::wstring& face, int height, bool bold, bool italic, bool underline)
{
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i]->Matches(face, height, bold, italic, underline)) return static_cast<int>(i);
    }
    auto* entry = new IMFontEntry(face, height, bold, italic, underline);
    m_fonts.push_back(entry);
    if (m_dc == nullptr) m_dc = GetDC(nullptr);
    entry->m_font = CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, underline, FALSE,
                                RUSSIAN_CHARSET, 0, 0, 0, 0, face.c_str());
    Selected selected(m_dc, entry->m_font);
    // A font GDI could not make measures as zero: its glyphs become empty cells.
    if (!GetTextMetricsW(m_dc, &entry->m_metrics)) entry->m_metrics = TEXTMETRICW{};
    return static_cast<int>(m_fonts.size() - 1);
}

TEXTMETRICW IMFontManager::GetTextMetrics(int font) const
{
    const IMFontEntry* entry = Entry(font);
    return entry != nullptr ? entry->m_metrics : TEXTMETRICW{};
}

ABC IMFontManager::GetCharABC(int font, wchar_t character)
{
    IMFontEntry* entry = Entry(font);
    if (entry == nullptr) return ABC{0, 0, 0};
    if (auto it = entry->m_widths.find(character); it != entry->m_widths.end()) return it->second;
    ABC abc{0, 0, 0};
    Selected selected(m_dc, entry->m_font);
    if (!GetCharABCWidthsW(m_dc, static_cast<UINT>(character), static_cast<UINT>(character), &abc)) abc = ABC{0, 0, 0};
    entry->m_widths.emplace(character, abc);
    return abc;
}

bool IMFontManager::LoadGlyphOutline(int font, wchar_t character)
{
    IMFontEntry* entry = Entry(font);
    // Loaded once: a second call would orphan the first buffer.
    if (entry == nullptr || entry->m_outlineSizes.count(character) != 0) return true;
    Selected selected(m_dc, entry->m_font);
    auto* buffer = new unsigned char[kOutlineBufferSize];
    GLYPHMETRICS metrics{};
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    const DWORD size = GetGlyphOutlineW(m_dc, static_cast<UINT>(character), GGO_NATIVE, &metrics, kOutlineBufferSize,
                                        buffer, &identity);
    entry->m_glyphMetrics.emplace(character, metrics);
    entry->m_outlines.emplace(character, buffer);
    entry->m_outlineSizes.emplace(character, size);
    return true;
}

IMFontEntry* IMFontManager::CachedOutline(int font, wchar_t character)
{
    IMFontEntry* entry = Entry(font);
    if (entry != nullptr && entry->m_outlineSizes.count(character) == 0) LoadGlyphOutline(font, character);
    return entry;
}

GLYPHMETRICS IMFontManager::GetGlyphMetrics(int font, wchar_t character)
{
    IMFontEntry* entry = CachedOutline(font, character);
    return entry != nullptr ? entry->m_glyphMetrics[character] : GLYPHMETRICS{};
}

const void* IMFontManager::GetGlyphOutline(int font, wchar_t character)
{
    IMFontEntry* entry = CachedOutline(font, character);
    return entry != nullptr ? entry->m_outlines[character] : nullptr;
}

DWORD IMFontManager::GetGlyphOutlineSize(int font, wchar_t character)
{
    IMFontEntry* entry = CachedOutline(font, character);
    return entry != nullptr ? entry->m_outlineSizes[character] : GDI_ERROR;
}
