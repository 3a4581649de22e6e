// The Windows-1251 (Cyrillic) code page, the ANSI code page of this platform layer.
#pragma once

#include <optional>

namespace platform {

// The character a Windows-1251 byte stands for; the one undefined byte (0x98) maps to U+0098.
wchar_t Cp1251ToWide(unsigned char byte);
// The Windows-1251 byte of a character, or nothing when the code page cannot hold it (no best-fit guessing).
std::optional<unsigned char> WideToCp1251(wchar_t c);

}  // namespace platform
