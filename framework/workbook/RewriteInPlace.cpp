#include "framework/workbook/RewriteInPlace.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/workbook/SaveFailure.h"

namespace workbook {

namespace {

// The old content beside the file ends in a seal: a mark, its length and a checksum. A backup cut short by a crash
// while it was written (the file itself untouched yet) or emptied once the rewrite was done has none and is nothing
// to put back.
constexpr char kMark[8] = {'~', 'w', 'b', 'o', 'l', 'd', '0', '1'};
constexpr std::size_t kSealSize = sizeof kMark + 2 * sizeof(std::uint64_t);

std::uint64_t Checksum(std::string_view bytes)
{
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

std::string Sealed(std::string_view content)
{
    std::string sealed(content);
    sealed.append(kMark, sizeof kMark);
    for (const std::uint64_t value : {static_cast<std::uint64_t>(content.size()), Checksum(content)}) {
        for (int byte = 0; byte < 8; ++byte) sealed += static_cast<char>((value >> (8 * byte)) & 0xFF);
    }
    return sealed;
}

std::optional<std::string> Unsealed(std::string bytes)
{
    if (bytes.size() < kSealSize) return std::nullopt;
    const std::size_t size = bytes.size() - kSealSize;
    const auto value = [&](std::size_t at) {
        std::uint64_t v = 0;
        for (int byte = 7; byte >= 0; --byte) v = (v << 8) | static_cast<unsigned char>(bytes[at + byte]);
        return v;
    };
    if (std::memcmp(bytes.data() + size, kMark, sizeof kMark) != 0 || value(size + sizeof kMark) != size) {
        return std::nullopt;
    }
    bytes.resize(size);
    if (value(size + sizeof kMark + 8) != Checksum(bytes)) return std::nullopt;
    return bytes;
}

// Beside the file, named by its inode: short, whatever the length of the file's name, and not a temporary file
// that saves clear away.
std::string BackupOf(const std::string& path, const struct stat& file)
{
    char name[40];
    std::snprintf(name, sizeof name, ".~wb%llx.old", static_cast<unsigned long long>(file.st_ino));
    return PartsOf(path).folder + name;
}

// 0 or the error.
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

// The file holds exactly the bytes, on the disk; 0 or the error.
int Overwrite(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (written < 0 && errno != EINTR) return errno;
        if (written > 0) done += static_cast<std::size_t>(written);
    }
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) return errno;
    return ::fsync(fd) != 0 ? errno : 0;
}

// Emptied on the disk before it goes, so that it never comes back to be put over a newer file; where the folder
// keeps another account's file from being removed (the sticky bit), an empty one stays.
void Clear(int backupFd, const std::string& backup)
{
    if (::ftruncate(backupFd, 0) == 0) ::fsync(backupFd);
    struct stat opened {};
    struct stat named {};
    if (::fstat(backupFd, &opened) == 0 && ::lstat(backup.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino) {
        ::unlink(backup.c_str());
    }
}

// The backup's descriptor; -1 with errno 0 when there is nothing to put back (no backup, an empty one), else
// with the error.
int OpenBackup(const std::string& backup, int flags)
{
    struct stat info {};
    if (::lstat(backup.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
        errno = 0;
        return -1;
    }
    return ::open(backup.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

FileStamp RewriteInPlace(int fd, const std::string& path, std::string_view bytes)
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

    const std::string backup = BackupOf(path, file);
    const int backupFd = ::open(backup.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (backupFd < 0) Fail("Cannot keep the old content beside", path, errno);
    struct stat kept {};
    if (::fstat(backupFd, &kept) != 0 || !S_ISREG(kept.st_mode)) {
        ::close(backupFd);
        Fail("Cannot keep the old content beside", path, EEXIST);
    }
    // Another account that shares the file can put it back.
    (void)::fchown(backupFd, static_cast<uid_t>(-1), file.st_gid);
    (void)::fchmod(backupFd, file.st_mode & 0666);
    error = Overwrite(backupFd, Sealed(old));
    if (error == 0) SyncFolder(PartsOf(path));
    if (error != 0) {
        Clear(backupFd, backup);
        ::close(backupFd);
        Fail("Cannot keep the old content beside", path, error);
    }

    error = Overwrite(fd, bytes);
    if (error != 0) {
        // A full disk: the old content, no longer than the file was, fits again. Where even that fails, the backup
        // stays for the next lock.
        if (Overwrite(fd, old) == 0) Clear(backupFd, backup);
        ::close(backupFd);
        Fail("Cannot write", path, error);
    }
    Clear(backupFd, backup);
    ::close(backupFd);
    return StampOf(fd).value_or(FileStamp{});
}

std::optional<std::string> InterruptedContent(int fd, const std::string& path)
{
    struct stat file {};
    if (::fstat(fd, &file) != 0) return std::nullopt;
    const int backupFd = OpenBackup(BackupOf(path, file), O_RDONLY);
    if (backupFd < 0) {
        if (errno == 0 || errno == ENOENT) return std::nullopt;
        Fail("Cannot read the old content beside", path, errno);
    }
    std::string bytes;
    const int error = ReadWhole(backupFd, bytes);
    ::close(backupFd);
    if (error != 0) Fail("Cannot read the old content beside", path, error);
    return Unsealed(std::move(bytes));
}

void RestoreInterrupted(int fd, const std::string& path)
{
    struct stat file {};
    if (::fstat(fd, &file) != 0) return;
    const std::string backup = BackupOf(path, file);
    const int backupFd = OpenBackup(backup, O_RDWR);
    if (backupFd < 0) {
        if (errno == 0 || errno == ENOENT) return;
        // Put back by an account that may; saving meanwhile would be undone by that.
        Fail("Cannot put back the old content beside", path, errno);
    }
    std::string bytes;
    int error = ReadWhole(backupFd, bytes);
    std::optional<std::string> content;
    if (error == 0) content = Unsealed(std::move(bytes));
    if (error == 0 && content.has_value()) error = Overwrite(fd, *content);
    if (error != 0) {
        ::close(backupFd);
        Fail("Cannot put back the old content beside", path, error);
    }
    Clear(backupFd, backup);
    ::close(backupFd);
}

}  // namespace workbook
