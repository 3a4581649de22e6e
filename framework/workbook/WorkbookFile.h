// The files around a workbook: reading an existing one, setting a damaged one aside, and the names beside one
// that must be kept as it is.
#pragma once

#include <string>

namespace workbook {

struct ExistingFile {
    enum class State { Absent, Read, Unreadable };
    State state = State::Absent;
    std::string bytes;   // when Read
    std::string reason;  // when Unreadable
};

// Reads the whole file at the UTF-8 path. Absent only when nothing is there; anything that is there but cannot be
// read whole (no permission, a folder, a device, a read error) is Unreadable.
ExistingFile ReadExisting(const std::string& path);

// Moves the file to "<path>.damaged", or ".damaged.2" up to ".damaged.999", never over an existing file.
// Returns the new name, or empty when the file stays where it is.
std::string SetAside(const std::string& path);

// "stats.xls" with n = 2 is "stats (2).xls", in the same folder.
std::string NameBeside(const std::string& path, int n);

}  // namespace workbook
