// Linked into a copy of the saver, in place of the C library's flock: the files of one folder (the environment's
// WORKBOOK_NO_LOCKS_IN) are on a file system that gives no locks, as an NFS mount whose lock service cannot be
// reached.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int flock(int fd, int operation) noexcept
{
    const char* folder = std::getenv("WORKBOOK_NO_LOCKS_IN");
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t size = ::readlink(link.c_str(), path, sizeof path - 1);
    if (folder != nullptr && size > 0 && std::strncmp(path, folder, std::strlen(folder)) == 0) {
        errno = ENOLCK;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_flock, fd, operation));
}
