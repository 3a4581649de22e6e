// The worksheet name a pupil's name becomes: distinct pupils get distinct names, and every name is one that
// spreadsheet programs accept as a sheet name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace workbook {

// Spaces around the name are dropped, a double quote becomes an apostrophe and characters XML cannot hold are
// left out; every other character is kept. The characters sheet names refuse (: \ / ? * [ ] and an apostrophe at either end) become their full-width
// forms, and the full-width forms themselves are marked, so that no two names meet. A name without any of these
// characters, such as a plain Cyrillic one, stays as it is.
std::wstring SheetName(std::wstring_view pupil);

// The worksheet name that earlier versions gave the same pupil, when it differs from SheetName and no other
// pupil can have had it; otherwise nothing. Earlier versions turned every character outside the Cyrillic code page
// into '?', so a name holding '?' is never taken as the pupil's own.
std::optional<std::wstring> EarlierSheetName(std::wstring_view pupil);

}  // namespace workbook
