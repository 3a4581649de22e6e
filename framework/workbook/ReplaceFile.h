// Writing a file so that readers see either the old contents or the new, never a half-written file.
#pragma once

#include <string>
#include <string_view>

#include "framework/workbook/WorkbookFile.h"

namespace workbook {

// Writes the bytes to a new file beside path, flushes it to the disk and renames it over path; the new file keeps
// the old one's permissions (and its owner where the user may give it). Throws std::system_error (and removes the
// new file) when any step fails; path is then as it was. Temporary files that saves which died left in its folder
// are removed first; those of saves still running are left alone. Returns the stamp of the file written, which
// another save may already have replaced by the time this returns.
FileStamp ReplaceFile(const std::string& path, std::string_view bytes);

}  // namespace workbook
