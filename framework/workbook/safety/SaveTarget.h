// Where a save of a path really writes, and whether it may: links are followed to their end, and only a regular
// file that the user may write is ever replaced.
#pragma once

#include <string>

namespace workbook {

// The path that symbolic links from path end at (a file that may not exist yet). A relative link counts from the
// link's own folder. Too many links leave the last one, which CheckReplaceable refuses.
std::string FinalTarget(const std::string& path);

// Throws std::system_error, before anything is written, when path exists and is not a regular file (a folder,
// a device, a named pipe, a socket) or is one that the user may not write; a missing path passes.
void CheckReplaceable(const std::string& path);

// Whether both paths name one file: one existing file, or one name in one folder that holds neither yet.
bool SameFile(const std::string& a, const std::string& b);

// Whether a save to path would replace an existing file other than own (a workbook's own file, under any of its
// names), that is one that CheckReplaceable lets it replace; a name where nothing is yet replaces nothing.
bool ReplacesAnotherFile(const std::string& path, const std::string& own);

}  // namespace workbook
