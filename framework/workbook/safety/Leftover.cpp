#include "framework/workbook/safety/Leftover.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/workbook/safety/FileAttributes.h"
#include "framework/workbook/safety/FileBytes.h"
#include "framework/workbook/safety/SaveFailure.h"
#include "framework/workbook/safety/PathParts.h"

namespace workbook {

namespace {

// The leftover is the old content, then its record, then a seal: a mark, the record's length and its checksum.
// One cut short by a crash while it was written (the file itself untouched yet) has none and is nothing to put back.
constexpr char kMark[8] = {'~', 'w', 'b', 'o', 'l', 'd', '0', '2'};
constexpr std::size_t kSealSize = sizeof kMark + 2 * sizeof(std::uint64_t);
// The new content is recorded by the checksums of its blocks of a disk sector: a kill or a crash leaves each of the
// file's blocks as the rewrite found it or as it wrote it.
constexpr std::size_t kBlock = 512;
// On a file of several names, where its leftover is: a start through a name in another folder finds it there.
constexpr const char* kPointer = "user.wb.leftover";
constexpr const char* kHead = ".~wb";
constexpr const char* kTail = ".old";

std::uint64_t Checksum(std::string_view bytes)
{
    std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ bytes.size();
    const auto mix = [&](std::uint64_t word) {
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    };
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, 8);
        mix(word);
    }
    std::uint64_t rest = 0;
    std::memcpy(&rest, bytes.data() + at, bytes.size() - at);
    mix(rest);
    return hash;
}

// What tells the file from any other that has its number now or later: the file system numbers a new file with a
// freed inode at once, but gives it another birth time and generation where it keeps them. The device number is
// left out: it changes with every mount of a file server's or a removable disk's files, and the leftover is always
// met on the file's own file system.
struct Identity {
    std::uint64_t inode = 0;
    bool hasBirth = false;
    std::int64_t birthSeconds = 0;
    std::uint64_t birthNanoseconds = 0;
    bool hasGeneration = false;
    std::uint64_t generation = 0;
};

Identity IdentityOf(int fd)
{
    Identity identity;
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &info) == 0) {
        identity.inode = info.stx_ino;
        identity.hasBirth = (info.stx_mask & STATX_BTIME) != 0;
        if (identity.hasBirth) {
            identity.birthSeconds = info.stx_btime.tv_sec;
            identity.birthNanoseconds = info.stx_btime.tv_nsec;
        }
    }
    long generation = 0;  // some file systems hand over an int only
    if (::ioctl(fd, FS_IOC_GETVERSION, &generation) == 0) {
        identity.hasGeneration = true;
        identity.generation = static_cast<std::uint64_t>(generation);
    }
    return identity;
}

bool SameFile(const Identity& recorded, const Identity& now)
{
    return recorded.inode == now.inode &&
           (!recorded.hasBirth || !now.hasBirth ||
            (recorded.birthSeconds == now.birthSeconds && recorded.birthNanoseconds == now.birthNanoseconds)) &&
           (!recorded.hasGeneration || !now.hasGeneration || recorded.generation == now.generation);
}

struct Record {
    Identity file;
    std::uint64_t oldSize = 0, oldChecksum = 0;
    std::uint64_t newSize = 0;
    std::vector<std::uint64_t> newBlocks;
};

std::string Encoded(const Record& record)
{
    std::vector<std::uint64_t> values = {record.file.inode,
                                         (record.file.hasBirth ? 1u : 0u) | (record.file.hasGeneration ? 2u : 0u),
                                         static_cast<std::uint64_t>(record.file.birthSeconds),
                                         record.file.birthNanoseconds,
                                         record.file.generation,
                                         record.oldSize,
                                         record.oldChecksum,
                                         record.newSize,
                                         record.newBlocks.size()};
    values.insert(values.end(), record.newBlocks.begin(), record.newBlocks.end());
    std::string bytes;
    bytes.reserve(values.size() * 8);
    for (const std::uint64_t value : values) {
        for (int byte = 0; byte < 8; ++byte) bytes += static_cast<char>((value >> (8 * byte)) & 0xFF);
    }
    return bytes;
}

std::uint64_t ValueAt(std::string_view bytes, std::size_t at)
{
    std::uint64_t value = 0;
    for (int byte = 7; byte >= 0; --byte) value = (value << 8) | static_cast<unsigned char>(bytes[at + byte]);
    return value;
}

std::string Seal(std::string_view record)
{
    std::string seal(kMark, sizeof kMark);
    for (const std::uint64_t value : {static_cast<std::uint64_t>(record.size()), Checksum(record)}) {
        for (int byte = 0; byte < 8; ++byte) seal += static_cast<char>((value >> (8 * byte)) & 0xFF);
    }
    return seal;
}

// The record and the old content of a whole leftover; nothing for an empty or unsealed one.
std::optional<std::pair<Record, std::string_view>> Opened(std::string_view bytes)
{
    if (bytes.size() < kSealSize) return std::nullopt;
    const std::size_t sealAt = bytes.size() - kSealSize;
    if (std::memcmp(bytes.data() + sealAt, kMark, sizeof kMark) != 0) return std::nullopt;
    const std::uint64_t length = ValueAt(bytes, sealAt + sizeof kMark);
    if (length > sealAt || length < 9 * 8 || length % 8 != 0) return std::nullopt;
    const std::size_t at = sealAt - length;
    const std::string_view encoded = bytes.substr(at, length);
    if (ValueAt(bytes, sealAt + sizeof kMark + 8) != Checksum(encoded)) return std::nullopt;
    Record record;
    const auto value = [&](std::size_t index) { return ValueAt(encoded, index * 8); };
    record.file = {value(0), (value(1) & 1) != 0, static_cast<std::int64_t>(value(2)), value(3), (value(1) & 2) != 0,
                   value(4)};
    record.oldSize = value(5);
    record.oldChecksum = value(6);
    record.newSize = value(7);
    if (value(8) != length / 8 - 9 || value(8) != (record.newSize + kBlock - 1) / kBlock) return std::nullopt;
    for (std::size_t index = 9; index < length / 8; ++index) record.newBlocks.push_back(value(index));
    const std::string_view old = bytes.substr(0, at);
    if (old.size() != record.oldSize || Checksum(old) != record.oldChecksum) return std::nullopt;
    return std::pair{std::move(record), old};
}

// How the file is to the rewrite that left the leftover.
enum class Found {
    Old,      // its old content: nothing was written yet
    New,      // the new content whole: the rewrite was done
    Cut,      // part of each: the old content goes back
    Another,  // anything else: another file, or the file changed since; the leftover has nothing to say to it
};

// A rewrite writes the new content over the old from the start and then cuts it to the new length; a kill or a
// crash leaves the file ending at a block or where either content ends, each block as it was or as it was written
// (the last of the new followed by the old that was there). An empty file is a new one that a lock made.
Found Compare(std::string_view now, std::string_view old, const Record& record)
{
    const std::size_t size = now.size();
    if (size == 0 || size > std::max<std::uint64_t>(old.size(), record.newSize) ||
        (size % kBlock != 0 && size != old.size() && size != record.newSize)) {
        return Found::Another;
    }
    bool allOld = size == old.size();
    bool allNew = size == record.newSize;
    for (std::size_t at = 0; at < size; at += kBlock) {
        const std::string_view block = now.substr(at, kBlock);
        const std::uint64_t expected = at / kBlock < record.newBlocks.size() ? record.newBlocks[at / kBlock] : 0;
        const std::size_t written = record.newSize > at ? std::min<std::uint64_t>(kBlock, record.newSize - at) : 0;
        const auto oldFrom = [&](std::size_t from) {
            return at + block.size() <= old.size() && block.substr(from) == old.substr(at + from, block.size() - from);
        };
        const bool isOld = oldFrom(0);
        const bool isNew = written == block.size() && Checksum(block) == expected;
        if (!isOld && !isNew &&
            !(written > 0 && written < block.size() && Checksum(block.substr(0, written)) == expected && oldFrom(written))) {
            return Found::Another;
        }
        allOld = allOld && isOld;
        allNew = allNew && isNew;
    }
    return allNew ? Found::New : allOld ? Found::Old : Found::Cut;
}

// Named by the file's inode number: short, whatever the length of the file's name, and not a temporary file that
// saves clear away.
std::string NameBeside(const std::string& path, std::uint64_t inode)
{
    char name[40];
    std::snprintf(name, sizeof name, "%s%llx%s", kHead, static_cast<unsigned long long>(inode), kTail);
    return PartsOf(path).folder + name;
}

// The inode number that a leftover's name gives, or nothing for another name.
std::optional<std::uint64_t> NumberOf(const std::string& name)
{
    const std::size_t head = std::strlen(kHead);
    const std::size_t tail = std::strlen(kTail);
    if (name.size() <= head + tail || name.size() > head + tail + 16 || name.compare(0, head, kHead) != 0 ||
        name.compare(name.size() - tail, tail, kTail) != 0) {
        return std::nullopt;
    }
    const std::string digits = name.substr(head, name.size() - head - tail);
    if (digits.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
    return std::strtoull(digits.c_str(), nullptr, 16);
}

// The leftover of the file at path, open as fd: beside the name, or where the file points to for one of several
// names; nothing when there is none.
std::optional<std::string> Find(int fd, const std::string& path)
{
    struct stat file {};
    if (::fstat(fd, &file) != 0) return std::nullopt;
    struct stat info {};
    // Anything but a regular file there is no leftover: a link planted there must not stop every read.
    std::string name = NameBeside(path, file.st_ino);
    if (::lstat(name.c_str(), &info) == 0) return S_ISREG(info.st_mode) ? std::optional(name) : std::nullopt;
    if (file.st_nlink < 2) return std::nullopt;
    name.assign(4096, '\0');
    const ssize_t got = ::fgetxattr(fd, kPointer, name.data(), name.size());
    if (got <= 0) return std::nullopt;
    name.resize(static_cast<std::size_t>(got));
    if (::lstat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_dev != file.st_dev) return std::nullopt;
    return name;
}

// Whether the leftover at name was last written before the file open as fd was made: then it is not that file's.
bool Predates(const std::string& name, int fd)
{
    struct statx file {};
    struct stat leftover {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &file) != 0 || (file.stx_mask & STATX_BTIME) == 0 ||
        ::lstat(name.c_str(), &leftover) != 0) {
        return false;
    }
    return leftover.st_mtim.tv_sec < file.stx_btime.tv_sec ||
           (leftover.st_mtim.tv_sec == file.stx_btime.tv_sec && leftover.st_mtim.tv_nsec < file.stx_btime.tv_nsec);
}

// Removed where the name still leads to the leftover open as fd (-1: to a regular file) and the folder allows;
// else emptied, so that it has nothing to put back.
void Dispose(const std::string& name, int fd)
{
    struct stat opened {};
    struct stat named {};
    if (::lstat(name.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return;
    if (fd >= 0 && (::fstat(fd, &opened) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)) return;
    if (::unlink(name.c_str()) == 0) return;
    const int writable = ::open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (writable < 0) return;
    if (::fstat(writable, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
        (void)::ftruncate(writable, 0);
    }
    ::close(writable);
}

// Clears away the leftovers in the folder whose file has no name there any more (deleted, moved away, replaced by
// another program's save): nothing could ever put them back, and a new file given their number is not theirs.
void SweepOrphans(const PathParts& place, std::uint64_t own)
{
    DIR* dir = ::opendir(place.folder.empty() ? "." : place.folder.c_str());
    if (dir == nullptr) return;
    std::vector<std::pair<std::string, std::uint64_t>> leftovers;
    while (const dirent* entry = ::readdir(dir)) {
        const auto number = NumberOf(entry->d_name);
        if (number.has_value() && *number != own) leftovers.emplace_back(entry->d_name, *number);
    }
    if (!leftovers.empty()) {
        // By the files' own numbers: a directory listing's may differ from them (overlay file systems).
        std::unordered_set<std::uint64_t> named;
        ::rewinddir(dir);
        while (const dirent* entry = ::readdir(dir)) {
            struct stat info {};
            if (!NumberOf(entry->d_name).has_value() &&
                ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                named.insert(info.st_ino);
            }
        }
        for (const auto& [name, number] : leftovers) {
            if (named.count(number) == 0) Dispose(place.folder + name, -1);
        }
    }
    ::closedir(dir);
}

struct Verdict {
    std::optional<std::string> content;  // what the file holds once its leftover is settled
    bool restore = false;                // whether that is the old content, to be put back
};

// The leftover open as leftoverFd judged against the file open as fd; nothing when it is not this file's, or has
// nothing to put back.
Verdict Judge(int leftoverFd, int fd, const std::string& path, const std::string& what)
{
    std::string bytes;
    int error = ReadWhole(leftoverFd, bytes);
    if (error != 0) Fail(what, path, error);
    auto opened = Opened(bytes);
    if (!opened.has_value() || !SameFile(opened->first.file, IdentityOf(fd))) return {};
    // Read through a descriptor of its own: the lock's is open for writing only.
    std::string now;
    const int readFd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (readFd < 0) Fail("Cannot read", path, errno);
    struct stat file {};
    struct stat read {};
    error = ::fstat(fd, &file) != 0 || ::fstat(readFd, &read) != 0 ? errno : 0;
    if (error == 0 && (file.st_dev != read.st_dev || file.st_ino != read.st_ino)) error = ESTALE;
    if (error == 0) error = ReadWhole(readFd, now);
    ::close(readFd);
    if (error != 0) Fail("Cannot read", path, error);
    switch (Compare(now, opened->second, opened->first)) {
    case Found::Old: return {std::string(opened->second), false};
    case Found::Cut: return {std::string(opened->second), true};
    case Found::New: return {std::move(now), false};
    case Found::Another: break;
    }
    return {};
}

}  // namespace

Leftover::Leftover(int fd, const std::string& path, std::string_view old, std::string_view written) : m_file(fd)
{
    const std::string what = "Cannot keep the old content beside";
    struct stat file {};
    if (::fstat(fd, &file) != 0) Fail(what, path, errno);
    m_name = NameBeside(path, file.st_ino);
    m_fd = ::open(m_name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (m_fd < 0) Fail(what, path, errno);
    struct stat kept {};
    int error = ::fstat(m_fd, &kept) != 0 ? errno : S_ISREG(kept.st_mode) ? 0 : EEXIST;
    if (error == 0) {
        // Every account that may write the file may put it back: the file's group, mode and ACL, and where this
        // account cannot give it the file's owner or group, ACL entries for them.
        (void)::fchown(m_fd, ::geteuid() == 0 ? file.st_uid : static_cast<uid_t>(-1), file.st_gid);
        (void)CopyAttributes(fd, m_fd);
        (void)::fchmod(m_fd, file.st_mode & 0666);
        if (::fstat(m_fd, &kept) == 0 && (kept.st_uid != file.st_uid || kept.st_gid != file.st_gid)) {
            (void)GrantAsFile(m_fd, fd, file);
        }
        Record record{IdentityOf(fd), old.size(), Checksum(old), written.size(), {}};
        record.newBlocks.reserve((written.size() + kBlock - 1) / kBlock);
        for (std::size_t at = 0; at < written.size(); at += kBlock) {
            record.newBlocks.push_back(Checksum(written.substr(at, kBlock)));
        }
        const std::string encoded = Encoded(record);
        error = Overwrite(m_fd, {old, encoded, Seal(encoded)});
    }
    if (error == 0 && file.st_nlink > 1) {
        std::error_code failed;
        const std::string where = std::filesystem::absolute(m_name, failed).string();
        if (!failed && ::fsetxattr(fd, kPointer, where.data(), where.size(), 0) == 0) {
            m_pointed = true;
            if (::fsync(fd) != 0) error = errno;
        }
    }
    if (error == 0) SyncFolder(PartsOf(path));
    if (error != 0) {
        Clear();
        Fail(what, path, error);
    }
}

Leftover::~Leftover()
{
    if (m_fd >= 0) ::close(m_fd);
}

void Leftover::Clear()
{
    if (m_fd < 0) return;
    // Not emptied first: one that a crash brings back finds the new content whole, which it leaves alone.
    Dispose(m_name, m_fd);
    if (m_pointed) (void)::fremovexattr(m_file, kPointer);
    ::close(m_fd);
    m_fd = -1;
}

std::optional<std::string> InterruptedContent(int fd, const std::string& path)
{
    const std::string what = "Cannot read the old content beside";
    const std::optional<std::string> name = Find(fd, path);
    if (!name.has_value()) return std::nullopt;
    const int leftoverFd = ::open(name->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (leftoverFd < 0) {
        if (errno == ENOENT || Predates(*name, fd)) return std::nullopt;
        Fail(what, path, errno);
    }
    try {
        Verdict verdict = Judge(leftoverFd, fd, path, what);
        ::close(leftoverFd);
        return std::move(verdict.content);
    } catch (...) {
        ::close(leftoverFd);
        throw;
    }
}

void RestoreInterrupted(int fd, const std::string& path)
{
    const std::string what = "Cannot put back the old content beside";
    struct stat file {};
    if (::fstat(fd, &file) != 0) return;
    SweepOrphans(PartsOf(path), file.st_ino);
    const std::optional<std::string> name = Find(fd, path);
    if (!name.has_value()) return;
    int leftoverFd = ::open(name->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (leftoverFd < 0) {
        if (errno == ENOENT) return;
        // Put back by an account that may read it; saving meanwhile would be undone by that.
        if (!Predates(*name, fd)) Fail(what, path, errno);
        Dispose(*name, -1);
        return;
    }
    try {
        const Verdict verdict = Judge(leftoverFd, fd, path, what);
        if (verdict.restore) {
            if (const int error = Overwrite(fd, {*verdict.content}); error != 0) Fail(what, path, error);
        }
    } catch (...) {
        ::close(leftoverFd);
        throw;
    }
    Dispose(*name, leftoverFd);
    (void)::fremovexattr(fd, kPointer);
    ::close(leftoverFd);
}

}  // namespace workbook
