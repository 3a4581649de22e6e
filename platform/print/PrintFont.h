// A face resolved by fontconfig and measured with FreeType at one pixel size, with the metrics GDI reports.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/win/Gdi.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace platform {

class PrintFont {
public:
    // emPixels is the em height in device pixels (a GDI height of -emPixels).
    PrintFont(const std::string& face, int emPixels);
    ~PrintFont();
    PrintFont(const PrintFont&) = delete;
    PrintFont& operator=(const PrintFont&) = delete;

    bool Valid() const { return m_face != nullptr; }
    const std::string& Family() const { return m_family; }
    const std::string& File() const { return m_file; }
    int FaceIndex() const { return m_index; }
    int EmPixels() const { return m_emPixels; }

    const TEXTMETRICW& Metrics() const { return m_metrics; }
    unsigned GlyphIndex(wchar_t c) const;
    // The hinted advance in whole pixels, as GDI sums them for text extents (no kerning).
    int Advance(wchar_t c) const;
    int Width(std::wstring_view text) const;

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    std::string m_family;
    std::string m_file;
    int m_index = 0;
    int m_emPixels;
    TEXTMETRICW m_metrics{};
    mutable std::unordered_map<wchar_t, int> m_advances;
};

}  // namespace platform
