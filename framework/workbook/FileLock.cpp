#include "framework/workbook/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <random>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "framework/workbook/RewriteInPlace.h"
#include "framework/workbook/SaveFailure.h"
#include "framework/workbook/WorkbookFile.h"

namespace workbook {

namespace {

bool LocksUnsupported(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL; }

bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The files that locks of this process hold: a save reads the file it locked through a descriptor of its own, and
// a shared lock there would wait for the save itself.
std::mutex g_heldMutex;
std::vector<std::pair<dev_t, ino_t>> g_held;

bool HeldHere(const struct stat& file)
{
    const std::lock_guard guard(g_heldMutex);
    return std::find(g_held.begin(), g_held.end(), std::make_pair(file.st_dev, file.st_ino)) != g_held.end();
}

// Short naps: a copy that saves again at once must not keep the lock from the others for long.
void Nap(std::minstd_rand& random) { std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 1500)); }

}  // namespace

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait) : m_path(path)
{
    const std::string what = "Cannot lock";
    auto deadline = std::chrono::steady_clock::now() + wait;
    std::optional<FileStamp> seen = StampOf(path);
    std::minstd_rand random(static_cast<unsigned>(::getpid()));
    // Whether to wait on: other copies whose saves keep changing the file are taking their turns, not stuck.
    const auto waitOn = [&] {
        const auto now = std::chrono::steady_clock::now();
        if (std::optional<FileStamp> stamp = StampOf(path); stamp != seen) {
            seen = stamp;
            deadline = now + wait;
        }
        if (now >= deadline) return false;
        Nap(random);
        return true;
    };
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
            if (!waitOn()) Fail(what, path, Refusal::Locked);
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
        bool locked = true;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (LocksUnsupported(error)) {
                locked = false;
                break;
            }
            if (error == EINTR) continue;
            if (error != EWOULDBLOCK || !waitOn()) {
                ::close(fd);
                if (error != EWOULDBLOCK) Fail(what, path, error);
                Fail(what, path, Refusal::Locked);
            }
        }
        // A save may have replaced the file while this copy waited: the lock then holds a file that nobody will
        // read, and the file named now must be locked instead.
        struct stat named {};
        if (locked && (::lstat(path.c_str(), &named) != 0 || !SameInode(held, named))) {
            ::close(fd);
            continue;
        }
        try {
            RestoreInterrupted(fd, path);
        } catch (...) {
            ::close(fd);
            throw;
        }
        m_fd = fd;
        m_made = made;
        m_held = held;
        const std::lock_guard guard(g_heldMutex);
        g_held.emplace_back(held.st_dev, held.st_ino);
        return;
    }
}

FileLock::~FileLock()
{
    if (m_fd < 0) return;
    {
        const std::lock_guard guard(g_heldMutex);
        g_held.erase(std::find(g_held.begin(), g_held.end(), std::make_pair(m_held.st_dev, m_held.st_ino)));
    }
    struct stat held {};
    struct stat named {};
    if (m_made && ::fstat(m_fd, &held) == 0 && held.st_size == 0 && ::lstat(m_path.c_str(), &named) == 0 &&
        SameInode(held, named)) {
        ::unlink(m_path.c_str());
    }
    ::close(m_fd);
}

int LockForReading(int fd)
{
    struct stat file {};
    if (::fstat(fd, &file) != 0) return errno;
    if (HeldHere(file)) return 0;
    // Generous: it waits only while other copies save, each in well under a second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    std::minstd_rand random(static_cast<unsigned>(::getpid()));
    while (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        const int error = errno;
        if (LocksUnsupported(error)) return 0;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return error;
        Nap(random);
    }
    return 0;
}

}  // namespace workbook
