#include "framework/workbook/safety/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace workbook {

int ReadWhole(int fd, std::string& bytes)
{
    char buffer[65536];
    bytes.clear();
    while (true) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
        if (got == 0) return 0;
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        } else if (errno != EINTR) {
            return errno;
        }
    }
}

int Overwrite(int fd, std::initializer_list<std::string_view> pieces, const std::function<void()>& step)
{
    const auto stepped = [&] {
        if (step) step();
    };
    // A write can wait for the disk too, once the system holds as much unwritten data as it lets a file have.
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    std::size_t at = 0;
    for (const std::string_view bytes : pieces) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t written = ::pwrite(fd, bytes.data() + done, std::min(bytes.size() - done, kChunk),
                                             static_cast<off_t>(at + done));
            if (written < 0 && errno != EINTR) return errno;
            if (written > 0) done += static_cast<std::size_t>(written);
            stepped();
        }
        at += bytes.size();
    }
    if (::ftruncate(fd, static_cast<off_t>(at)) != 0) return errno;
    stepped();
    const int error = ::fsync(fd) != 0 ? errno : 0;
    stepped();
    return error;
}

}  // namespace workbook
