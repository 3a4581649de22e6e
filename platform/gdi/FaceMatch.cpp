#include "platform/gdi/FaceMatch.h"

#include <fontconfig/fontconfig.h>

namespace platform {

void LoadFaceConfiguration() { FcInit(); }

MatchedFace MatchFace(const std::string& family, bool bold, bool italic)
{
    MatchedFace matched;
    if (!FcInit()) return matched;
    FcPattern* pattern = FcPatternCreate();
    // An empty name leaves the family to fontconfig's default, as GDI falls back to a default face.
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Outlines are needed: bitmap-only faces cannot answer for glyph outlines.
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match != nullptr) {
        FcChar8* file = nullptr;
        FcChar8* name = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) matched.file = reinterpret_cast<char*>(file);
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
            matched.family = reinterpret_cast<char*>(name);
        }
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) matched.index = index;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return matched;
}

}  // namespace platform
