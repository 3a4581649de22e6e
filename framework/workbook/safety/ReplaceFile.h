// Writing a file so that readers see either the old contents or the new, never a half-written file.
#pragma once

#include <string>
#include <string_view>

#include "framework/workbook/safety/FileLock.h"
#include "framework/workbook/safety/FileStamp.h"

namespace workbook {

// Writes the bytes to a new file beside path, flushes it to the disk and renames it over path, where the new file
// can keep the old one's owner, group, permissions, ACL and other extended attributes and the folder lets it take
// the old one's place; elsewhere (another account's file, a folder with the sticky bit, a file with more than one
// name) rewrites the file in place through the lock. Throws std::system_error (and removes the new file) when any step fails; path is then as it
// was. Temporary files that saves which died left in its folder are removed first; those of saves still running
// are left alone. Returns the stamp of the file written, which another save may already have replaced by the time
// this returns.
FileStamp ReplaceFile(const std::string& path, std::string_view bytes, const FileLock& lock);

}  // namespace workbook
