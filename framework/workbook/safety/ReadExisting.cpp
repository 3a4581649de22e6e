#include "framework/workbook/safety/ReadExisting.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "framework/workbook/safety/FileBytes.h"
#include "framework/workbook/safety/FileLock.h"
#include "framework/workbook/safety/LockWait.h"
#include "framework/workbook/safety/RewriteInPlace.h"
#include "framework/workbook/safety/SaveFailure.h"
#include "framework/workbook/safety/SaveTarget.h"

namespace workbook {

namespace {

// Times the file open as fd is read again when it changed during a read, before it is called unreadable.
constexpr int kReadAttempts = 20;

// The whole file open as fd, with the stamp of the very bytes read: taken before the read and checked after it,
// since a stamp taken after alone may describe an edit made during the read, which a save would then write over.
ExistingFile ReadOpened(int fd)
{
    ExistingFile file;
    file.state = ExistingFile::State::Unreadable;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const std::optional<FileStamp> before = StampOf(fd);
        if (!before) {
            file.reason = std::strerror(errno);
            return file;
        }
        std::string bytes;
        if (const int error = ReadWhole(fd, bytes); error != 0) {
            file.reason = std::strerror(error);
            return file;
        }
        if (bytes.empty()) {
            file.state = ExistingFile::State::Absent;
            return file;
        }
        const std::optional<FileStamp> after = StampOf(fd);
        if (!after) {
            file.reason = std::strerror(errno);
            return file;
        }
        if (*after == *before) {
            file.state = ExistingFile::State::Read;
            file.bytes = std::move(bytes);
            file.stamp = *before;
            return file;
        }
    }
    file.reason = "it kept changing while it was read";
    return file;
}

// Opens the file at path for reading. A writer's lease on it (a file server's exclusive oplock or write delegation)
// refuses the open while it is broken: its holder writes back what it kept and lets go shortly.
int OpenForReading(const std::string& path, std::string& reason)
{
    LockWait waiting(FileLock::kWait);
    while (true) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) return fd;
        if (errno != EWOULDBLOCK && errno != EAGAIN) {
            reason = std::strerror(errno);
            return -1;
        }
        if (!waiting.Continue(-1)) {
            reason = RefusalCategory().message(static_cast<int>(Refusal::Leased));
            return -1;
        }
    }
}

}  // namespace

ExistingFile ReadExisting(const std::string& path)
{
    ExistingFile file;
    bool restored = false;
    for (int round = 0;; ++round) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) return file;
            file.state = ExistingFile::State::Unreadable;
            file.reason = std::strerror(errno);
            return file;
        }
        file.state = ExistingFile::State::Unreadable;
        if (!S_ISREG(info.st_mode)) {
            file.reason = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
            return file;
        }
        const int fd = OpenForReading(path, file.reason);
        if (fd < 0) return file;
        struct stat opened {};
        std::optional<ReadLock> reading(std::in_place, path, fd);
        std::error_code error = reading->Error();
        if (!error && ::fstat(fd, &opened) != 0) error = std::error_code(errno, std::generic_category());
        if (error) {
            ::close(fd);
            file.reason = error.message();
            return file;
        }
        // A save that replaced the file while this read waited for it: the file named now is the one to read.
        struct stat named {};
        if (::stat(path.c_str(), &named) == 0 && (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) &&
            round < 100) {
            ::close(fd);
            continue;
        }
        std::optional<std::string> interrupted;
        try {
            interrupted = InterruptedContent(fd, FinalTarget(path));
        } catch (const std::system_error& e) {
            ::close(fd);
            file.reason = e.code().message();
            return file;
        }
        if (interrupted.has_value() && !restored) {
            // A save died while rewriting the file: the lock puts its old content back.
            ::close(fd);
            reading.reset();
            restored = true;
            try {
                const FileLock lock(FinalTarget(path));
            } catch (const std::exception&) {
            }
            continue;
        }
        file = ReadOpened(fd);
        ::close(fd);
        if (interrupted.has_value() && file.state != ExistingFile::State::Unreadable) {
            file.bytes = std::move(*interrupted);
            file.state = file.bytes.empty() ? ExistingFile::State::Absent : ExistingFile::State::Read;
        }
        return file;
    }
}

}  // namespace workbook
