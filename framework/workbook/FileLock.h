// An exclusive lock that lets one copy of the program at a time save a file: a lock file beside it, removed when
// the lock is let go.
#pragma once

#include <chrono>
#include <string>

namespace workbook {

class FileLock {
public:
    static constexpr std::chrono::seconds kWait{5};

    // Waits up to kWait for the lock of path; throws std::system_error when it is not had by then or the lock
    // file cannot be made. On a file system without locks the save goes on unlocked.
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // The lock file of path: ".<name>.lock" in its folder, the name shortened (with a hash of the whole) when the
    // file name would be too long.
    static std::string LockFileOf(const std::string& path);

private:
    std::string m_lockFile;
    int m_fd = -1;
};

}  // namespace workbook
