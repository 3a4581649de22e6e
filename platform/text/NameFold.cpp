#include "platform/text/NameFold.h"

namespace platform {

namespace {

bool IsSpace(char32_t c) { return c == U' ' || c == 0xA0; }

template <class View>
View Trimmed(View name)
{
    while (!name.empty() && IsSpace(name.front())) name.remove_prefix(1);
    while (!name.empty() && IsSpace(name.back())) name.remove_suffix(1);
    return name;
}

// Blocks where capitals and small letters alternate, the capital first.
bool InPairedBlock(char32_t c)
{
    return (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177) ||
           (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F);
}

// Blocks where the pairs start one later, the capital on the odd code.
bool InOddPairedBlock(char32_t c)
{
    return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) || (c >= 0x4C1 && c <= 0x4CE);
}

}  // namespace

std::wstring_view TrimSpaces(std::wstring_view name) { return Trimmed(name); }

char32_t FoldCase(char32_t c)
{
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c == 0x178) return 0xFF;
    if (InPairedBlock(c)) return c | 1;
    if (InOddPairedBlock(c)) return (c & 1) != 0 ? c + 1 : c;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c == 0x4C0) return 0x4CF;
    return c;
}

bool LookAlike(std::u16string_view a, std::u16string_view b)
{
    a = Trimmed(a);
    b = Trimmed(b);
    // Every letter folded here lies in the basic plane and folds to one of the same length.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

}  // namespace platform
