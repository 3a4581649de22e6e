#include "framework/workbook/safety/ReplaceFile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/workbook/safety/FileAttributes.h"
#include "framework/workbook/safety/PathParts.h"
#include "framework/workbook/safety/RewriteInPlace.h"
#include "framework/workbook/safety/SaveFailure.h"

namespace workbook {

namespace {

constexpr const char* kTemporaryHead = ".~wb";
constexpr const char* kTemporaryTail = ".tmp";
constexpr std::size_t kTemporaryLetters = 8;

// The files that saves write before the rename: ".~wb<eight letters or digits>.tmp", short so that the name beside
// a target of any legal length fits, and ".<name>.<one to six digits>.tmp" of earlier versions.
bool IsTemporaryOf(const std::string& entry, const std::string& name)
{
    const std::string tail = kTemporaryTail;
    const auto between = [&](const std::string& head) -> std::optional<std::string> {
        if (entry.size() <= head.size() + tail.size() || entry.compare(0, head.size(), head) != 0 ||
            entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0) {
            return std::nullopt;
        }
        return entry.substr(head.size(), entry.size() - head.size() - tail.size());
    };
    if (const auto letters = between(kTemporaryHead)) {
        return letters->size() == kTemporaryLetters &&
               letters->find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz") == std::string::npos;
    }
    const auto digits = between("." + name + ".");
    return digits && digits->size() <= 6 && digits->find_first_not_of("0123456789") == std::string::npos;
}

// A save holds a lock on its temporary file until it is renamed, so a file of the pattern that can be locked was
// left by a save that died. It is removed only while locked and only when the name still leads to it.
void RemoveStaleTemporaries(const PathParts& place)
{
    DIR* dir = ::opendir(place.folder.empty() ? "." : place.folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryOf(entry->d_name, place.name)) continue;
        const std::string path = place.folder + entry->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
    ::closedir(dir);
}

// Opens a new file in the folder of path, locked; O_EXCL keeps it from ever being someone else's file.
int CreateBeside(const PathParts& place, std::string& created)
{
    static constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string letters;
        for (std::size_t i = 0; i < kTemporaryLetters; ++i) letters += kLetters[random() % (sizeof kLetters - 1)];
        created = place.folder + kTemporaryHead + letters + kTemporaryTail;
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fd;
        }
        // A cleaner may have taken it for a dead save's between the open and the lock. Where the file system
        // has no locks, no cleaner can lock it either.
        struct stat info {};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &info) != 0 || info.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// The new file takes the old one's owner, group, mode and extended attributes; false where any of them is refused,
// so that the new file in the old one's place would change what others may do with it.
bool TakesEverythingOf(int fd, int oldFd, const struct stat& old)
{
    struct stat made {};
    if (::fstat(fd, &made) != 0) return false;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    // Without the folder's default ACL, say, that the new file was given.
    if (!CopyAttributes(oldFd, fd)) return false;
    // Last: a change of owner clears the set-id bits, and the mode and the ACL's mask are one.
    if (::fchmod(fd, old.st_mode & 07777) != 0 || ::fstat(fd, &made) != 0) return false;
    return made.st_mode == old.st_mode && made.st_uid == old.st_uid && made.st_gid == old.st_gid;
}

}  // namespace

FileStamp ReplaceFile(const std::string& path, std::string_view bytes, const FileLock& lock)
{
    struct stat old {};
    if (::fstat(lock.Descriptor(), &old) != 0) Fail("Cannot write", path, errno);
    // Only root may give a new file another account's ownership; a new file would take only one of the names of a
    // file that has several (hard links), leaving the old content under the others.
    if (old.st_nlink > 1 || (::geteuid() != 0 && old.st_uid != ::geteuid())) {
        return RewriteInPlace(lock.Descriptor(), path, bytes, [&lock] { lock.Advance(); });
    }

    const PathParts place = PartsOf(path);
    RemoveStaleTemporaries(place);

    std::string temporary;
    const int fd = CreateBeside(place, temporary);
    if (fd < 0) Fail("Cannot create a file beside", path, errno);

    int error = 0;
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0 && error == 0) {
        const ssize_t written = ::write(fd, at, left);
        if (written < 0) {
            if (errno != EINTR) error = errno;
        } else {
            at += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    // Writing and flushing a school year's file to a slow stick can take seconds: waiting copies see it go on.
    lock.Advance();
    bool inPlace = error == 0 && !TakesEverythingOf(fd, lock.Descriptor(), old);
    if (error == 0 && !inPlace && ::fsync(fd) != 0) error = errno;
    lock.Advance();
    // Renamed while still open and locked, so no cleaner takes it for a dead save's. A folder with the sticky bit
    // refuses to let it take another account's file's place.
    if (error == 0 && !inPlace && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        inPlace = error == EPERM || error == EACCES;
        if (inPlace) error = 0;
    }
    if (error != 0 || inPlace) {
        ::close(fd);
        ::unlink(temporary.c_str());
        if (error != 0) Fail("Cannot write", path, error);
        return RewriteInPlace(lock.Descriptor(), path, bytes, [&lock] { lock.Advance(); });
    }
    // The rename itself is durable only once the folder is flushed.
    SyncFolder(place);
    // Taken after the rename, which changes the file's change time.
    const std::optional<FileStamp> written = SettledStampOf(fd);
    ::close(fd);  // the data is on the disk already: fsync reported any write error
    return written.value_or(FileStamp{});
}

}  // namespace workbook
