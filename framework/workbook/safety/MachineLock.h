// A lock of this machine's own for a file whose file system gives no locks (an NFS mount whose lock service cannot
// be reached): copies on this machine, of any account, still take turns; copies on other machines are not held off.
#pragma once

#include <string>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <vector>

namespace workbook {

class LockWait;

// Whether flock's error says that the file system gives no locks at all.
bool LocksUnsupported(int error);

// The statistics file whose machine lock is sought, open as fd and described by file.
struct LockTarget {
    int fd;
    const struct stat& file;
};

class MachineLock {
public:
    // Takes the lock (LOCK_EX or LOCK_SH) for the regular file at path, open as fd and described by file, waiting
    // as wait says for a holder whose save shows progress on fd. Standard error says once for path that other
    // machines are not held off.
    MachineLock(const std::string& path, int fd, const struct stat& file, int operation, LockWait& wait);
    // Lets go, removing the lock files where no one else holds them.
    ~MachineLock();
    MachineLock(const MachineLock&) = delete;
    MachineLock& operator=(const MachineLock&) = delete;

    // Empty when the lock is had; else why not (another copy kept it, or the system's error).
    const std::error_code& Error() const { return m_error; }
    // The lock file that could not be taken, for the message.
    const std::string& Failed() const { return m_failed; }

private:
    // Whether the lock of key is had, or needs none (a reader that may not make one); else m_error says why.
    bool TakeOne(const std::string& key, const LockTarget& target, int operation, LockWait& wait);

    std::vector<std::pair<std::string, int>> m_held;  // each lock file's name and descriptor
    std::error_code m_error;
    std::string m_failed;
};

}  // namespace workbook
