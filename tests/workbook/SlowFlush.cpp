// Linked into a copy of the saver, in place of the C library's fsync: each flush of a file or folder in one folder
// (the environment's WORKBOOK_SLOW_FLUSH_IN) takes WORKBOOK_SLOW_FLUSH_MS milliseconds, as on a cheap stick or a
// busy file server.
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

extern "C" int fsync(int fd)
{
    const char* folder = std::getenv("WORKBOOK_SLOW_FLUSH_IN");
    const char* milliseconds = std::getenv("WORKBOOK_SLOW_FLUSH_MS");
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t size = ::readlink(link.c_str(), path, sizeof path - 1);
    if (folder != nullptr && milliseconds != nullptr && size > 0) {
        path[size] = '\0';
        if (std::strncmp(path, folder, std::strlen(folder)) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(milliseconds)));
        }
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}
