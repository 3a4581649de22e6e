// Setting a damaged file aside under another name, never over another file.
#pragma once

#include <string>

#include "framework/workbook/safety/FileStamp.h"

namespace workbook {

class FileLock;

// What became of a damaged file that was to be set aside.
struct Aside {
    std::string name;      // where it went; empty when it stays where it is
    std::string reason;    // why it stays, when it does
    bool changed = false;  // the name no longer leads to the version read: nothing was moved, read it again
};

// Moves the damaged file at path (a file, not a link) to "<path>.damaged", or ".damaged.2" up to ".damaged.999",
// never over an existing file; only while lock holds it and it is still the version read: a good file that
// another copy saved there meanwhile is never taken for the damaged one.
Aside SetAside(const std::string& path, const FileStamp& read, const FileLock& lock);

}  // namespace workbook
