#include "framework/workbook/safety/RewriteInPlace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/workbook/safety/FileBytes.h"
#include "framework/workbook/safety/SaveFailure.h"

namespace workbook {

FileStamp RewriteInPlace(int fd, const std::string& path, std::string_view bytes,
                         const std::function<void()>& step)
{
    struct stat file {};
    if (::fstat(fd, &file) != 0) Fail("Cannot write", path, errno);
    std::string old;
    const int readFd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (readFd < 0) Fail("Cannot read", path, errno);
    struct stat opened {};
    int error = ::fstat(readFd, &opened) != 0 ? errno : 0;
    if (error == 0 && (opened.st_dev != file.st_dev || opened.st_ino != file.st_ino)) error = ESTALE;
    if (error == 0) error = ReadWhole(readFd, old);
    ::close(readFd);
    if (error != 0) Fail("Cannot read", path, error);

    // On the disk before the file's first byte changes.
    Leftover leftover(fd, path, old, bytes, step);
    error = Overwrite(fd, {bytes}, step);
    if (error != 0) {
        // A full disk: the old content, no longer than the file was, fits again. Where even that fails, the
        // leftover stays for the next lock.
        if (Overwrite(fd, {old}, step) == 0) leftover.Clear();
        Fail("Cannot write", path, error);
    }
    leftover.Clear();
    return StampOf(fd).value_or(FileStamp{});
}

}  // namespace workbook
