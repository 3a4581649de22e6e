// What a Save As would replace: a file already at the typed name, other than the statistics file itself.
#pragma once

#include <string>

// Whether target names a file that exists and is not the workbook's own file own (under any of its names), so
// that a save there would replace what another file holds.
bool ReplacesAnotherFile(const std::wstring& target, const std::wstring& own);
