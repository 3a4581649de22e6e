// A path's folder and name, the names beside a file, and flushing a folder's entries.
#pragma once

#include <string>

namespace workbook {

// A path's folder, with its trailing slash (empty for the current folder), and its last part.
struct PathParts {
    std::string folder;
    std::string name;
};
PathParts PartsOf(const std::string& path);

// Flushes the folder's entries (a new or renamed file in it) to the disk.
void SyncFolder(const PathParts& place);

// "stats.xls" with n = 2 is "stats (2).xls", in the same folder; a long name is shortened (between characters)
// so that the new one is still a legal name.
std::string NameBeside(const std::string& path, int n);

}  // namespace workbook
