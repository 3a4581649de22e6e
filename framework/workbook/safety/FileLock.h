// An exclusive lock that lets one copy of the program at a time save a file: the file itself is locked, so nothing
// else standing beside it (or left there by others) can keep a save waiting or failing. Readers take it shared.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace workbook {

class MachineLock;
class ProgressMark;

class FileLock {
public:
    // How long a holder whose save shows no progress is waited for: longer than any step of a save of a school
    // year's file takes.
    static constexpr std::chrono::milliseconds kWait{10000};

    // Waits for the lock of the regular file at path, making it empty when it is missing (readers take an empty
    // file for none), and puts back what a rewrite that died left beside it; throws std::system_error when the
    // lock is not had or the file cannot be opened for writing. A holder is waited for while its save makes
    // progress and for wait without it, a file server's lease being given back for wait. On a file system without
    // locks copies on this machine take turns through a lock of its own.
    explicit FileLock(const std::string& path, std::chrono::milliseconds wait = kWait);
    // An empty file that this lock made and no save replaced is removed.
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // The locked file, open for writing.
    int Descriptor() const { return m_fd; }
    // A step of the save made: copies waiting for the file wait on.
    void Advance() const;

private:
    std::string m_path;
    int m_fd = -1;
    std::unique_ptr<MachineLock> m_machine;  // where the file system gives no locks
    bool m_made = false;
    std::unique_ptr<ProgressMark> m_mark;
};

// A shared lock on the regular file at path opened for reading as fd, waited for as FileLock waits while another
// copy saves it; a file that a FileLock of this process holds needs none.
class ReadLock {
public:
    ReadLock(const std::string& path, int fd, std::chrono::milliseconds wait = FileLock::kWait);
    ~ReadLock();
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;

    // Empty when the lock is had; else why not (another copy kept it, or the system's error).
    const std::error_code& Error() const { return m_error; }

private:
    FileLock* m_holder = nullptr;
    std::unique_ptr<MachineLock> m_machine;
    std::error_code m_error;
};

}  // namespace workbook
