#include "framework/workbook/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "framework/workbook/SaveFailure.h"

namespace workbook {

namespace {

bool LocksUnsupported(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL; }

bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait) : m_path(path)
{
    const std::string what = "Cannot lock";
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::minstd_rand random(static_cast<unsigned>(::getpid()));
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
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (LocksUnsupported(error)) {
                m_fd = fd;
                m_made = made;
                return;
            }
            if (error == EINTR) continue;
            if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
                ::close(fd);
                if (error != EWOULDBLOCK) Fail(what, path, error);
                Fail(what, path, Refusal::Locked);
            }
            // Short naps: a copy that saves again at once must not keep the lock from the others for long.
            std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 1500));
        }
        // A save may have replaced the file while this copy waited: the lock then holds a file that nobody will
        // read, and the file named now must be locked instead.
        struct stat named {};
        if (::lstat(path.c_str(), &named) == 0 && SameInode(held, named)) {
            m_fd = fd;
            m_made = made;
            return;
        }
        ::close(fd);
    }
}

FileLock::~FileLock()
{
    if (m_fd < 0) return;
    struct stat held {};
    struct stat named {};
    if (m_made && ::fstat(m_fd, &held) == 0 && held.st_size == 0 && ::lstat(m_path.c_str(), &named) == 0 &&
        SameInode(held, named)) {
        ::unlink(m_path.c_str());
    }
    ::close(m_fd);
}

}  // namespace workbook
