#include "framework/workbook/safety/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "framework/workbook/safety/LockWait.h"
#include "framework/workbook/safety/MachineLock.h"
#include "framework/workbook/safety/RewriteInPlace.h"
#include "framework/workbook/safety/SaveFailure.h"


namespace workbook {

namespace {

bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The locks of this process: a save reads the file it locked through a descriptor of its own, and a shared lock
// there would wait for the save itself.
std::mutex g_heldMutex;
std::vector<FileLock*> g_held;

FileLock* HeldHere(const struct stat& file)
{
    const std::lock_guard guard(g_heldMutex);
    for (FileLock* lock : g_held) {
        struct stat held {};
        if (::fstat(lock->Descriptor(), &held) == 0 && SameInode(held, file)) return lock;
    }
    return nullptr;
}

}  // namespace

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait) : m_path(path)
{
    const std::string what = "Cannot lock";
    LockWait waiting(wait);
    // Opened for writing: a save may replace only what it may write, and NFS locks only such files.
    // Never blocking: a named pipe put in the file's place must not hang the save.
    constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    while (true) {
        bool made = false;
        int fd = ::open(path.c_str(), kFlags);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
            if (fd < 0 && errno == EEXIST) continue;  // another copy made it meanwhile
            made = fd >= 0;
        }
        if (fd < 0 && (errno == EWOULDBLOCK || errno == EAGAIN)) {
            // A reader's lease (a file server's oplock or delegation) is being broken: its holder lets go shortly.
            if (!waiting.Continue(-1)) Fail(what, path, Refusal::Leased);
            continue;
        }
        if (fd < 0) Fail(what, path, errno);
        struct stat held {};
        if (::fstat(fd, &held) != 0) {
            const int error = errno;
            ::close(fd);
            Fail(what, path, error);
        }
        if (!S_ISREG(held.st_mode)) {
            ::close(fd);
            FailNotAFile(what, path, held.st_mode);
        }
        // The file stays open while the lock is waited for: the check below then sees whether a save replaced it
        // meanwhile.
        std::unique_ptr<MachineLock> machine;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EINTR) continue;
            if (error == EWOULDBLOCK && waiting.Continue(fd)) continue;
            std::error_code failure(error, std::generic_category());
            std::string where = what + " \"" + path + "\"";
            if (LocksUnsupported(error)) {
                machine = std::make_unique<MachineLock>(path, fd, held, LOCK_EX, waiting);
                if (!machine->Error()) break;
                failure = machine->Error();
                if (!machine->Failed().empty()) {
                    where += " through the machine's lock file \"" + machine->Failed() + "\"";
                }
                machine.reset();
            } else if (error == EWOULDBLOCK) {
                failure = std::error_code(static_cast<int>(Refusal::Locked), RefusalCategory());
            }
            ::close(fd);
            throw std::system_error(failure, where);
        }
        // A save may have replaced the file while this copy waited: the lock then holds a file that nobody will
        // read, and the file named now must be locked instead. That save was progress.
        struct stat named {};
        if (::lstat(path.c_str(), &named) != 0 || !SameInode(held, named)) {
            machine.reset();
            ::close(fd);
            waiting.Restart();
            continue;
        }
        // On the file itself, even where the machine's lock holds it: only an account that may write the file can
        // move a mark there.
        m_mark = std::make_unique<ProgressMark>(fd);
        try {
            RestoreInterrupted(fd, path, [this] { m_mark->Advance(); });
        } catch (...) {
            m_mark.reset();
            machine.reset();
            ::close(fd);
            throw;
        }
        m_fd = fd;
        m_machine = std::move(machine);
        m_made = made;
        const std::lock_guard guard(g_heldMutex);
        g_held.push_back(this);
        return;
    }
}

FileLock::~FileLock()
{
    if (m_fd < 0) return;
    {
        const std::lock_guard guard(g_heldMutex);
        g_held.erase(std::find(g_held.begin(), g_held.end(), this));
    }
    struct stat held {};
    struct stat named {};
    if (m_made && ::fstat(m_fd, &held) == 0 && held.st_size == 0 && ::lstat(m_path.c_str(), &named) == 0 &&
        SameInode(held, named)) {
        ::unlink(m_path.c_str());
    }
    m_mark.reset();
    ::close(m_fd);
    m_machine.reset();
}

void FileLock::Advance() const { m_mark->Advance(); }

ReadLock::ReadLock(const std::string& path, int fd, std::chrono::milliseconds wait)
{
    struct stat file {};
    if (::fstat(fd, &file) != 0) {
        m_error = std::error_code(errno, std::generic_category());
        return;
    }
    m_holder = HeldHere(file);
    if (m_holder != nullptr) return;
    LockWait waiting(wait);
    while (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        if (error == EWOULDBLOCK && waiting.Continue(fd)) continue;
        if (LocksUnsupported(error)) {
            m_machine = std::make_unique<MachineLock>(path, fd, file, LOCK_SH, waiting);
            m_error = m_machine->Error();
            if (m_error) m_machine.reset();
        } else if (error == EWOULDBLOCK) {
            m_error = std::error_code(static_cast<int>(Refusal::Locked), RefusalCategory());
        } else {
            m_error = std::error_code(error, std::generic_category());
        }
        return;
    }
}

ReadLock::~ReadLock()
{
    m_machine.reset();
    // The holder's own read of the file is a step of its save.
    if (m_holder != nullptr) m_holder->Advance();
}

}  // namespace workbook
