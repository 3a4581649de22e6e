// One GDI font of the font manager with what GDI reported for it: metrics, character widths and glyph outlines.
#pragma once

#include <map>
#include <string>

#include "platform/win/Windows.h"

class IMFontEntry {
public:
    IMFontEntry(const std::wstring& face, int height, bool bold, bool italic, bool underline);
    ~IMFontEntry();
    IMFontEntry(const IMFontEntry&) = delete;
    IMFontEntry& operator=(const IMFontEntry&) = delete;

    // Underline is not compared: the glyph path draws it, so one font serves plain and underlined text.
    bool Matches(const std::wstring& face, int height, bool bold, bool italic, bool underline) const;

    std::wstring m_face;
    int m_height;
    bool m_bold;
    bool m_italic;
    bool m_underline;
    TEXTMETRICW m_metrics{};
    std::map<wchar_t, ABC> m_widths;
    std::map<wchar_t, GLYPHMETRICS> m_glyphMetrics;
    std::map<wchar_t, void*> m_outlines;       // buffers of IMFontManager::kOutlineBufferSize bytes, owned here
    std::map<wchar_t, DWORD> m_outlineSizes;   // as GetGlyphOutlineW returned them, GDI_ERROR included
    HFONT m_font = nullptr;
};
