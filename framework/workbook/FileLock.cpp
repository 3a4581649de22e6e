#include "framework/workbook/FileLock.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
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

std::uint64_t Fnv1a(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

}  // namespace

std::string FileLock::LockFileOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string tail = ".lock";
    if (1 + name.size() + tail.size() > NAME_MAX) {
        char hash[24];
        std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Fnv1a(name)));
        std::size_t keep = NAME_MAX - 1 - tail.size() - std::string(hash).size();
        // Cut between characters, not inside one.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
        name = name.substr(0, keep) + hash;
    }
    return folder + "." + name + tail;
}

FileLock::FileLock(const std::string& path) : m_lockFile(LockFileOf(path))
{
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    std::minstd_rand random(static_cast<unsigned>(::getpid()));
    while (true) {
        const int fd = ::open(m_lockFile.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) Fail("Cannot lock", path, errno);
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before may have removed the lock file after this open: then the lock is on a file
            // nobody else will find.
            struct stat held {};
            struct stat named {};
            if (::fstat(fd, &held) == 0 && ::lstat(m_lockFile.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino) {
                m_fd = fd;
                return;
            }
            ::close(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        if (LocksUnsupported(error)) return;
        if (error != EWOULDBLOCK && error != EINTR) Fail("Cannot lock", path, error);
        if (std::chrono::steady_clock::now() >= deadline) Fail("Cannot lock", path, Refusal::Locked);
        // Short naps: a copy that saves again at once must not keep the lock from the others for long.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 1500));
    }
}

FileLock::~FileLock()
{
    if (m_fd < 0) return;
    // Removed while still held, so the next holder's check sees that its file is gone and opens a new one.
    ::unlink(m_lockFile.c_str());
    ::close(m_fd);
}

}  // namespace workbook
