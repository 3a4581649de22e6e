// A GDI font of the screen: the face fontconfig resolves, loaded with FreeType and scaled so that its cell
// (ascent + descent) is the requested height, with hinted widths and outlines.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/FaceMatch.h"
#include "platform/win/Gdi.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace platform {

class ScreenFont final : public HFONT__ {
public:
    ScreenFont(const std::wstring& face, int height, int weight, bool italic, bool underline, BYTE charSet);
    // The face in a given font file, as fontconfig would have named it.
    ScreenFont(const MatchedFace& matched, int height, int weight, bool italic, bool underline, BYTE charSet);
    ~ScreenFont() override;
    ScreenFont(const ScreenFont&) = delete;
    ScreenFont& operator=(const ScreenFont&) = delete;

    // False when no face could be loaded: the font then has zero metrics, widths and no outlines.
    bool Valid() const { return m_face != nullptr; }
    const std::string& Family() const { return m_family; }
    const TEXTMETRICW& Metrics() const { return m_metrics; }

    // A character the face lacks is answered with the face's default glyph, as GDI does.
    ABC Widths(UINT character);
    // The native outline of the character; false when the glyph cannot be loaded.
    bool Outline(UINT character, GLYPHMETRICS* metrics, std::vector<unsigned char>* buffer);

    // How many device contexts hold the font selected: a selected font is not deleted.
    int m_selections = 0;

private:
    bool LoadGlyph(UINT character);

    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    std::string m_family;
    TEXTMETRICW m_metrics{};
};

}  // namespace platform
