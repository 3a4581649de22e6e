// A lock of this machine's own for a file whose file system gives no locks (an NFS mount whose lock service cannot
// be reached): copies on this machine, of any account, still take turns; copies on other machines are not held off.
#pragma once

#include <string>
#include <sys/stat.h>
#include <system_error>

namespace workbook {

class LockWait;

// Whether flock's error says that the file system gives no locks at all.
bool LocksUnsupported(int error);

// Takes the machine's lock (LOCK_EX or LOCK_SH) for the file that stat describes, waiting as wait says; returns
// its descriptor, or -1 with the reason in error. Standard error says once for path that other machines are not
// held off.
int TakeMachineLock(const std::string& path, const struct stat& file, int operation, LockWait& wait,
                    std::error_code& error);

// Lets the lock go, removing its file where no one else holds it.
void ReleaseMachineLock(int fd, const struct stat& file);

}  // namespace workbook
