// Linked in place of the C library's flock: the files of one folder (the environment's WORKBOOK_NO_LOCKS_IN) are
// on a file system that gives no locks, as an NFS mount whose lock service cannot be reached. The error is
// WORKBOOK_NO_LOCKS_ERROR's number, ENOLCK without it.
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
    if (folder != nullptr) {
        char path[PATH_MAX];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t size = ::readlink(link.c_str(), path, sizeof path - 1);
        if (size > 0 && std::strncmp(path, folder, std::strlen(folder)) == 0) {
            const char* error = std::getenv("WORKBOOK_NO_LOCKS_ERROR");
            errno = error != nullptr ? std::atoi(error) : ENOLCK;
            return -1;
        }
    }
    return static_cast<int>(::syscall(SYS_flock, fd, operation));
}
