#include "framework/workbook/safety/MachineLock.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <unistd.h>

#include "framework/workbook/safety/LockWait.h"
#include "framework/workbook/safety/SaveFailure.h"
#include "platform/core/Notice.h"
#include "platform/text/Utf8.h"

namespace workbook {

namespace {

// A folder that every account on the machine may write and that no service keeps private to itself, sticky so that
// no account removes another's lock file while it is held.
std::string LockFolder()
{
    struct stat info {};
    return ::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
}

// Named by the file's device and inode: every name of the file and every account's path to it meet there.
std::string LockFileOf(const struct stat& file)
{
    char name[64];
    std::snprintf(name, sizeof name, "/.wb-lock-%llx-%llx", static_cast<unsigned long long>(file.st_dev),
                  static_cast<unsigned long long>(file.st_ino));
    return LockFolder() + name;
}

constexpr int kLockFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// A new lock file at name that every account may open: made under a name of its own and linked into place only
// once it has its mode, since the account's umask would narrow it until then, and another account opening it in
// that moment would be refused. -1 with EEXIST when another copy made it first.
int MakeLockFile(const std::string& name)
{
    static std::atomic<unsigned> made{0};
    const std::string draft = name + "." + std::to_string(::getpid()) + "." + std::to_string(made++);
    const int fd = ::open(draft.c_str(), kLockFlags | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return -1;
    int error = ::fchmod(fd, 0666) == 0 && ::link(draft.c_str(), name.c_str()) == 0 ? 0 : errno;
    ::unlink(draft.c_str());
    if (error == 0) return fd;
    ::close(fd);
    errno = error;
    return -1;
}

// Opened for writing, as the progress mark needs. Never a link, a pipe or a device that someone put there; made
// by this copy alone, so that only a file this copy made is given to every account.
int OpenLockFile(const std::string& name)
{
    while (true) {
        int fd = ::open(name.c_str(), kLockFlags);
        if (fd < 0 && errno == ENOENT) {
            fd = MakeLockFile(name);
            if (fd < 0 && errno == EEXIST) continue;
        }
        if (fd < 0) return -1;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            errno = ELOOP;
            return -1;
        }
        return fd;
    }
}

bool NamesIt(int fd, const std::string& name)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

void SayOnce(const std::string& path)
{
    static std::mutex mutex;
    static std::set<std::string> said;
    {
        const std::lock_guard guard(mutex);
        if (!said.insert(path).second) return;
    }
    platform::Notice(L"The file system of statistics workbook \"" + platform::FromUtf8(path) +
                     L"\" gives no locks: copies of the program on this machine take turns, but copies on other "
                     L"machines are not held off.\n");
}

}  // namespace

bool LocksUnsupported(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL; }

int TakeMachineLock(const std::string& path, const struct stat& file, int operation, LockWait& wait,
                    std::error_code& error)
{
    SayOnce(path);
    const std::string name = LockFileOf(file);
    while (true) {
        const int fd = OpenLockFile(name);
        if (fd < 0) {
            error = std::error_code(errno, std::generic_category());
            return -1;
        }
        while (::flock(fd, operation | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            const int failure = errno;
            if (failure == EWOULDBLOCK && wait.Continue(fd)) continue;
            ::close(fd);
            error = failure == EWOULDBLOCK ? std::error_code(static_cast<int>(Refusal::Locked), RefusalCategory())
                                           : std::error_code(failure, std::generic_category());
            return -1;
        }
        // The last holder may have removed the file meanwhile: the lock then holds a file that nobody else meets.
        if (NamesIt(fd, name)) return fd;
        ::close(fd);
    }
}

void ReleaseMachineLock(int fd, const struct stat& file)
{
    if (fd < 0) return;
    // Removed only when no one else holds it; a waiter that opened it meanwhile finds the name gone and opens anew.
    // Another account's file in the sticky folder stays.
    const std::string name = LockFileOf(file);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && NamesIt(fd, name)) ::unlink(name.c_str());
    ::close(fd);
}

}  // namespace workbook
