#include "framework/workbook/WorkbookFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "framework/workbook/FileBytes.h"
#include "framework/workbook/FileLock.h"
#include "framework/workbook/LockWait.h"
#include "framework/workbook/RewriteInPlace.h"
#include "framework/workbook/SaveFailure.h"
#include "framework/workbook/SaveTarget.h"

namespace workbook {

namespace {

constexpr long long kSecond = 1000000000;

// Times that tell a file system keeping whole seconds only.
bool WholeSeconds(long long changed, long long modified) { return changed % kSecond == 0 && modified % kSecond == 0; }

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Renames without replacing what is at to; returns 0 or the error (EEXIST when to is taken).
int RenameKeepingTarget(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    // File systems without an atomic no-replace rename.
    if (Exists(to)) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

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

FileStamp StampFrom(const struct stat& info)
{
    const auto nanoseconds = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return {info.st_dev, info.st_ino, static_cast<unsigned long long>(info.st_size), nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim)};
}

std::optional<FileStamp> StampOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return StampFrom(info);
}

std::optional<FileStamp> StampOf(int fd)
{
    // The clock the file system stamps with, read before the file's times: a change after this moment gets a later
    // time than the clock shows now.
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::nullopt;
    FileStamp stamp = StampFrom(info);
    stamp.settled = Settled(stamp.changed, stamp.modified, static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec);
    return stamp;
}

std::optional<FileStamp> SettledStampOf(int fd)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    while (true) {
        const std::optional<FileStamp> stamp = StampOf(fd);
        if (!stamp || stamp->settled || WholeSeconds(stamp->changed, stamp->modified) ||
            std::chrono::steady_clock::now() >= deadline) {
            return stamp;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool Settled(long long changed, long long modified, long long before)
{
    const long long tick = WholeSeconds(changed, modified) ? 2 * kSecond : 1;
    return changed >= 0 && before >= 0 && changed / tick < before / tick;
}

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

Aside SetAside(const std::string& path, const FileStamp& read, const FileLock& lock)
{
    struct stat held {};
    struct stat named {};
    if (::fstat(lock.Descriptor(), &held) != 0 || !(StampFrom(held) == read) || ::lstat(path.c_str(), &named) != 0 ||
        named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
        return {{}, "it keeps changing", true};
    }
    for (int n = 1; n < 1000; ++n) {
        std::string name = path + ".damaged";
        if (n > 1) {
            name += '.';
            name += std::to_string(n);
        }
        const int error = RenameKeepingTarget(path, name);
        if (error == 0) return {name, {}, false};
        if (error != EEXIST) return {{}, std::strerror(error), false};
    }
    return {{}, "every name for it is taken", false};
}

void SyncFolder(const PathParts& place)
{
    const std::string folder = place.folder.empty() ? "." : place.folder;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

PathParts PartsOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {{}, path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string NameBeside(const std::string& path, int n)
{
    const auto slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    auto dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart) dot = path.size();
    const std::string mark = " (" + std::to_string(n) + ")";
    std::string stem = path.substr(nameStart, dot - nameStart);
    const std::string extension = path.substr(dot);
    if (stem.size() + mark.size() + extension.size() > NAME_MAX) {
        std::size_t keep = NAME_MAX > mark.size() + extension.size() ? NAME_MAX - mark.size() - extension.size() : 0;
        keep = std::min(keep, stem.size());
        while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) --keep;
        stem.resize(keep);
    }
    return path.substr(0, nameStart) + stem + mark + extension;
}

}  // namespace workbook
