// An exclusive lock that lets one copy of the program at a time save a file: the file itself is locked, so nothing
// else standing beside it (or left there by others) can keep a save waiting or failing. Readers take it shared.
#pragma once

#include <chrono>
#include <string>
#include <sys/stat.h>

namespace workbook {

class FileLock {
public:
    // Longer than any save of a school year's file takes, so copies closing together take turns.
    static constexpr std::chrono::milliseconds kWait{10000};

    // Waits for the lock of the regular file at path, making it empty when it is missing (readers take an empty
    // file for none), and puts back what a rewrite that died left beside it; throws std::system_error when the
    // lock is not had or the file cannot be opened for writing. The wait ends after wait passes with no other
    // copy's save changing the file. On a file system without locks the save goes on unlocked.
    explicit FileLock(const std::string& path, std::chrono::milliseconds wait = kWait);
    // An empty file that this lock made and no save replaced is removed.
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // The locked file, open for writing.
    int Descriptor() const { return m_fd; }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_made = false;
    struct stat m_held {};
};

// Waits, up to a minute, for a shared lock on the regular file opened for reading as fd, while another copy saves
// it; a file that a FileLock of this process holds needs none. Returns 0 or the error (EWOULDBLOCK when the wait
// ran out).
int LockForReading(int fd);

}  // namespace workbook
