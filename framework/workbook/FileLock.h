// An exclusive lock that lets one copy of the program at a time save a file: the file itself is locked, so nothing
// else standing beside it (or left there by others) can keep a save waiting or failing.
#pragma once

#include <chrono>
#include <string>

namespace workbook {

class FileLock {
public:
    // Longer than any save of a school year's file takes, so copies closing together take turns.
    static constexpr std::chrono::milliseconds kWait{10000};

    // Waits up to wait for the lock of the regular file at path, making it empty when it is missing (readers take
    // an empty file for none); throws std::system_error when the lock is not had by then or the file cannot be
    // opened for writing. On a file system without locks the save goes on unlocked.
    explicit FileLock(const std::string& path, std::chrono::milliseconds wait = kWait);
    // An empty file that this lock made and no save replaced is removed.
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    std::string m_path;
    int m_fd = -1;
    bool m_made = false;
};

}  // namespace workbook
