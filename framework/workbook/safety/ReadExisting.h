// Reading a workbook's file as it stands between saves.
#pragma once

#include <string>

#include "framework/workbook/safety/FileStamp.h"

namespace workbook {

struct ExistingFile {
    enum class State { Absent, Read, Unreadable };
    State state = State::Absent;
    std::string bytes;   // when Read
    std::string reason;  // when Unreadable
    FileStamp stamp;     // when Read: of the version read
};

// Reads the whole file at the UTF-8 path, as it is between saves: a save that rewrites it and a file server's lease
// being given back are waited for as FileLock waits, and what a rewrite that died left beside it is put back first
// (read instead, where the user may not write the file). A file that changes during the read is read again, so the
// stamp is that of the bytes read. Absent when nothing is there or the file is empty (a save about to write it);
// anything that is there but cannot be read whole (no permission, a folder, a device, a read error, a holder that
// makes no progress, a file that keeps changing) is Unreadable.
ExistingFile ReadExisting(const std::string& path);

}  // namespace workbook
