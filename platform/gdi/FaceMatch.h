// The font file fontconfig picks for a family name, weight and slant, as GDI maps a face name to a font.
#pragma once

#include <string>

namespace platform {

struct MatchedFace {
    std::string file;    // empty when fontconfig found nothing
    int index = 0;       // face index inside the file
    std::string family;  // the family the file belongs to ("Liberation Sans" for "Arial")
};

MatchedFace MatchFace(const std::string& family, bool bold, bool italic);

// Reads fontconfig's configuration and caches, most of the first match's time; safe on any thread.
void LoadFaceConfiguration();

}  // namespace platform
