#include "framework/workbook/safety/MachineLock.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "framework/workbook/safety/FileAttributes.h"
#include "framework/workbook/safety/LockWait.h"
#include "framework/workbook/safety/PathParts.h"
#include "framework/workbook/safety/SaveFailure.h"
#include "platform/core/Notice.h"
#include "platform/text/Utf8.h"

namespace workbook {

namespace {

// Folders that every account on the machine may write and that no service keeps private to itself, sticky so that
// no account removes another's lock file while it is held. The second takes the lock files that the first, full,
// has no room for.
constexpr const char* kMemoryFolder = "/dev/shm";
constexpr const char* kDiskFolder = "/tmp";

constexpr const char* kAccessAcl = "system.posix_acl_access";

constexpr int kOpenFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

bool HasFolder(const char* folder)
{
    struct stat info {};
    return ::stat(folder, &info) == 0 && S_ISDIR(info.st_mode);
}

std::uint64_t Hash(const std::string& text)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ULL;
    return hash;
}

// What stays the same while saves replace the file by rename: its folder and its name. A file with more names is
// saved in place, so its inode lasts too, and every name of it meets there.
std::vector<std::string> KeysOf(const std::string& path, const struct stat& file, std::error_code& error)
{
    const PathParts parts = PartsOf(path);
    struct stat folder {};
    if (::stat(parts.folder.empty() ? "." : parts.folder.c_str(), &folder) != 0) {
        error = std::error_code(errno, std::generic_category());
        return {};
    }
    char key[96];
    std::snprintf(key, sizeof key, "/.wb-lock-%llx-%llx-%016llx", static_cast<unsigned long long>(folder.st_dev),
                  static_cast<unsigned long long>(folder.st_ino), static_cast<unsigned long long>(Hash(parts.name)));
    std::vector<std::string> keys = {key};
    if (file.st_nlink > 1) {
        std::snprintf(key, sizeof key, "/.wb-lock-%llx-%llx", static_cast<unsigned long long>(file.st_dev),
                      static_cast<unsigned long long>(file.st_ino));
        keys.emplace_back(key);
    }
    return keys;
}

std::string Numbered(const std::string& base, int n) { return n == 0 ? base : base + "." + std::to_string(n); }

// Only a file that every account may open (an ACL could shut one out) and that an account that may write the
// statistics file made is taken for the lock: one that any other account made could be removed by it while held,
// splitting the lock. Judged by what anyone sees, so that copies of all accounts agree on which name holds it.
bool IsLockFile(const std::string& name, const struct stat& info, const LockTarget& target)
{
    return S_ISREG(info.st_mode) && (info.st_mode & 07777) == 0666 &&
           ::lgetxattr(name.c_str(), kAccessAcl, nullptr, 0) < 0 && MayWrite(target.fd, target.file, info.st_uid);
}

struct Slot {
    std::string name;
    bool free = false;
};

// The first of the numbered names that holds a lock file or is free: however many others have taken, they cannot
// keep the lock from being had.
std::optional<Slot> Find(const std::string& base, const LockTarget& target, std::error_code& error)
{
    for (int n = 0;; ++n) {
        const std::string name = Numbered(base, n);
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0) {
            if (errno == ENOENT) return Slot{name, true};
            error = std::error_code(errno, std::generic_category());
            return std::nullopt;
        }
        if (IsLockFile(name, info, target)) return Slot{name, false};
    }
}

// A new lock file at name that every account may open: made under a name of its own and linked into place only
// once it has its mode (and no ACL that a folder's default gave it), since the account's umask would narrow it
// until then, and another account opening it in that moment would be refused. -1 with EEXIST when another copy
// made it first.
int MakeLockFile(const std::string& name)
{
    static std::atomic<unsigned> made{0};
    const std::string draft = name + "-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
    const int fd = ::open(draft.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return -1;
    ::fremovexattr(fd, kAccessAcl);
    int error = ::fchmod(fd, 0666) == 0 && ::link(draft.c_str(), name.c_str()) == 0 ? 0 : errno;
    ::unlink(draft.c_str());
    if (error == 0) return fd;
    ::close(fd);
    errno = error;
    return -1;
}

bool NamesIt(int fd, const std::string& name)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// Closes a lock file, removing it where no one else holds it; a waiter that opened it meanwhile finds the name
// gone and opens anew. Another account's file in the sticky folder stays.
void Drop(int fd, const std::string& name)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && NamesIt(fd, name)) ::unlink(name.c_str());
    ::close(fd);
}

void SayOnce(const std::string& path)
{
    static std::mutex mutex;
    static std::set<std::string> said;
    {
        const std::lock_guard guard(mutex);
        if (!said.insert(path).second) return;
    }
    platform::Notice(L"The file system of statistics workbook \"" + platform::FromUtf8(path) +
                     L"\" gives no locks: copies of the program on this machine take turns, but copies on other "
                     L"machines are not held off.\n");
}

}  // namespace

bool LocksUnsupported(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL; }

MachineLock::MachineLock(const std::string& path, int fd, const struct stat& file, int operation, LockWait& wait)
{
    SayOnce(path);
    const std::vector<std::string> keys = KeysOf(path, file, m_error);
    if (keys.empty()) m_failed = PartsOf(path).folder;
    for (const std::string& key : keys) {
        if (!TakeOne(key, {fd, file}, operation, wait)) break;
    }
    if (!m_error) return;
    for (const auto& [name, held] : m_held) Drop(held, name);
    m_held.clear();
    if (m_error.category() == std::generic_category()) {
        platform::Notice(L"The machine's lock file \"" + platform::FromUtf8(m_failed) +
                         L"\" for statistics workbook \"" + platform::FromUtf8(path) +
                         L"\" cannot be taken: " + platform::FromUtf8(m_error.message()) + L".\n");
    }
}

MachineLock::~MachineLock()
{
    for (const auto& [name, fd] : m_held) Drop(fd, name);
}

bool MachineLock::TakeOne(const std::string& key, const LockTarget& target, int operation, LockWait& wait)
{
    const bool memory = HasFolder(kMemoryFolder);
    const std::string memoryBase = (memory ? kMemoryFolder : kDiskFolder) + key;
    const std::string diskBase = kDiskFolder + key;
    while (true) {
        m_failed = memoryBase;
        std::optional<Slot> slot = Find(memoryBase, target, m_error);
        if (slot.has_value() && slot->free && memory) {
            // A copy that found the memory full took its lock on the disk: that one is the lock then.
            m_failed = diskBase;
            std::error_code ignored;
            const std::optional<Slot> onDisk = Find(diskBase, target, ignored);
            if (onDisk.has_value() && !onDisk->free) slot = onDisk;
        }
        if (!slot.has_value()) return false;
        // A lock file that this account made would not be taken for the lock by the others: a reader that may not
        // write the file reads without it, as no save holds the lock now; the leftover of a save that starts
        // meanwhile gives it the old content.
        if (slot->free && !MayWrite(target.fd, target.file, ::geteuid())) return true;
        m_failed = slot->name;
        int fd = slot->free ? MakeLockFile(slot->name) : ::open(slot->name.c_str(), kOpenFlags);
        if (fd < 0 && slot->free && memory && (errno == ENOSPC || errno == EDQUOT)) {
            slot = Find(diskBase, target, m_error);
            if (!slot.has_value()) return false;
            m_failed = slot->name;
            fd = slot->free ? MakeLockFile(slot->name) : ::open(slot->name.c_str(), kOpenFlags);
        }
        // Made by another copy, removed by its holder or replaced by something else meanwhile: looked at anew.
        if (fd < 0 && (slot->free ? errno == EEXIST : (errno == ENOENT || errno == ELOOP))) continue;
        if (fd < 0) {
            m_error = std::error_code(errno, std::generic_category());
            return false;
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !IsLockFile(slot->name, info, target)) {
            ::close(fd);
            continue;
        }
        while (::flock(fd, operation | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            const int failure = errno;
            if (failure == EWOULDBLOCK && wait.Continue(target.fd)) continue;
            Drop(fd, slot->name);
            m_error = failure == EWOULDBLOCK ? std::error_code(static_cast<int>(Refusal::Locked), RefusalCategory())
                                             : std::error_code(failure, std::generic_category());
            return false;
        }
        // The last holder may have removed the file meanwhile: the lock then holds a file that nobody else meets.
        if (!NamesIt(fd, slot->name)) {
            ::close(fd);
            continue;
        }
        m_error.clear();
        m_failed.clear();
        m_held.emplace_back(slot->name, fd);
        return true;
    }
}

}  // namespace workbook
