// Names as a person reads them: spaces around a name are not part of it, and letter case does not tell two names
// apart, the way spreadsheet programs compare sheet names. The same in every locale.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The name without the spaces (and no-break spaces) at either end.
std::wstring_view TrimSpaces(std::wstring_view name);

// The small letter of a Latin or Cyrillic capital; any other character as it is.
char32_t FoldCase(char32_t c);

// Whether the two names (UTF-16, as XML holds them) are equal but for spaces around them and the case of their
// Latin and Cyrillic letters.
bool LookAlike(std::u16string_view a, std::u16string_view b);

}  // namespace platform
