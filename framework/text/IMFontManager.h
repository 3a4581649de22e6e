// The fonts of the resource manager: GDI fonts made on demand, never evicted, each with its caches of widths,
// metrics and native outlines, all queried through one screen device context.
#pragma once

#include <string>
#include <vector>

#include "framework/text/IMFontEntry.h"

class IMFontManager {
public:
    static constexpr DWORD kOutlineBufferSize = 0x3FE0;

    IMFontManager() = default;
    ~IMFontManager();
    IMFontManager(const IMFontManager&) = delete;
    IMFontManager& operator=(const IMFontManager&) = delete;

    // The index of the first matching font, else of a new one appended.
    int GetFont(const std::wstring& face, int height, bool bold, bool italic, bool underline);
    // Zeros for an unknown index.
    TEXTMETRICW GetTextMetrics(int font) const;
    ABC GetCharABC(int font, wchar_t character);
    bool LoadGlyphOutline(int font, wchar_t character);
    GLYPHMETRICS GetGlyphMetrics(int font, wchar_t character);
    // Null, and a size of GDI_ERROR, for an unknown index.
    const void* GetGlyphOutline(int font, wchar_t character);
    DWORD GetGlyphOutlineSize(int font, wchar_t character);

    int GetFontCount() const { return static_cast<int>(m_fonts.size()); }

private:
    IMFontEntry* Entry(int font) const;
    // The entry's outline cache for the character, loaded on the first request.
    IMFontEntry* CachedOutline(int font, wchar_t character);

    std::vector<IMFontEntry*> m_fonts;
    HDC m_dc = nullptr;
};
