// What a user must know on every run: no display, no sound device, statistics not kept or not saved and why, a
// printout that failed. Unlike the debug output, it always reaches standard error.
#pragma once

#include <string>

namespace platform {

// Writes the text (ending with its newline) to standard error as UTF-8 and keeps it in the debug record.
void Notice(const std::wstring& text);

}  // namespace platform
