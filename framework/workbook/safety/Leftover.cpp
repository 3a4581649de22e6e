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
#include <random>
#include <utility>
#include <vector>

#include "framework/workbook/safety/FileAttributes.h"
#include "framework/workbook/safety/FileBytes.h"
#include "framework/workbook/safety/PathParts.h"
#include "framework/workbook/safety/SaveFailure.h"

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

// byName: the leftover was found by the file's folder and name, which last where inode numbers do not (FAT and exFAT
// sticks, some network and FUSE file systems make them up anew at a mount); the content then decides.
bool SameFile(const Identity& recorded, const Identity& now, bool byName)
{
    return (recorded.inode == now.inode || byName) &&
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

// Reads length bytes at offset; 0 or the error (EIO where the file ends before).
int ReadAt(int fd, std::uint64_t offset, std::uint64_t length, std::string& bytes)
{
    bytes.assign(length, '\0');
    for (std::uint64_t done = 0; done < length;) {
        const ssize_t got = ::pread(fd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno != EINTR) return errno;
        if (got == 0) return EIO;
        if (got > 0) done += static_cast<std::uint64_t>(got);
    }
    return 0;
}

// The record of the leftover open as fd, size bytes long, read from its end: the seal, then the record it declares,
// each checked before more is read; nothing for an empty, unsealed or inconsistent one, however large.
std::optional<Record> Sealed(int fd, std::uint64_t size, int& error)
{
    std::string seal;
    if (size < kSealSize || (error = ReadAt(fd, size - kSealSize, kSealSize, seal)) != 0 ||
        std::memcmp(seal.data(), kMark, sizeof kMark) != 0) {
        return std::nullopt;
    }
    const std::uint64_t sealAt = size - kSealSize;
    const std::uint64_t length = ValueAt(seal, sizeof kMark);
    if (length > sealAt || length < 9 * 8 || length % 8 != 0) return std::nullopt;
    std::string encoded;
    if ((error = ReadAt(fd, sealAt - length, length, encoded)) != 0) return std::nullopt;
    if (ValueAt(seal, sizeof kMark + 8) != Checksum(encoded)) return std::nullopt;
    Record record;
    const auto value = [&](std::size_t index) { return ValueAt(encoded, index * 8); };
    record.file = {value(0), (value(1) & 1) != 0, static_cast<std::int64_t>(value(2)), value(3), (value(1) & 2) != 0,
                   value(4)};
    record.oldSize = value(5);
    record.oldChecksum = value(6);
    record.newSize = value(7);
    if (record.oldSize != sealAt - length || value(8) != length / 8 - 9 ||
        value(8) != (record.newSize + kBlock - 1) / kBlock) {
        return std::nullopt;
    }
    for (std::size_t index = 9; index < length / 8; ++index) record.newBlocks.push_back(value(index));
    return record;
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
Found CompareBlocks(std::string_view now, std::string_view old, const Record& record)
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

// As CompareBlocks, and a put-back cut short between its write and its cut (the old content whole, followed by what
// the rewrite had written past it) is finished as one more cut file.
Found Compare(std::string_view now, std::string_view old, const Record& record)
{
    const Found found = CompareBlocks(now, old, record);
    if (found == Found::Another && !old.empty() && now.size() > old.size() && now.substr(0, old.size()) == old) {
        return Found::Cut;
    }
    return found;
}

// What a leftover's name is made of: the file's own name, which lasts where inode numbers do not, after a number
// for one made beside something else at the usual name; a long name by its checksum, so that it stays a legal one.
constexpr std::size_t kNameMax = 255;

// "#" and the checksum of a name too long to stand in a leftover's name itself.
std::string SumOf(const std::string& name)
{
    char sum[24];
    std::snprintf(sum, sizeof sum, "#%016llx", static_cast<unsigned long long>(Checksum(name)));
    return sum;
}

std::string LeafOf(const std::string& name, std::uint64_t number)
{
    const std::string head = kHead + (number == 0 ? std::string() : std::to_string(number));
    std::string leaf = head + "." + name + kTail;
    return leaf.size() <= kNameMax ? leaf : head + SumOf(name) + kTail;
}

// What stands for the file's name in a leftover's name ("." and the name, or the checksum) and the number, or
// nothing for a name no leftover has.
std::optional<std::pair<std::string, std::uint64_t>> PartsOfLeaf(const std::string& leaf)
{
    const std::size_t head = std::strlen(kHead);
    const std::size_t tail = std::strlen(kTail);
    if (leaf.size() <= head + tail || leaf.compare(0, head, kHead) != 0 ||
        leaf.compare(leaf.size() - tail, tail, kTail) != 0) {
        return std::nullopt;
    }
    const std::string middle = leaf.substr(head, leaf.size() - head - tail);
    const std::size_t digits = std::min(middle.find_first_not_of("0123456789"), middle.size());
    if (digits > 18 || digits + 1 >= middle.size() || (middle[digits] != '.' && middle[digits] != '#')) {
        return std::nullopt;
    }
    const std::uint64_t number = digits == 0 ? 0 : std::strtoull(middle.substr(0, digits).c_str(), nullptr, 10);
    return std::pair{middle.substr(digits), number};
}

// Whether leaf names a leftover of the file named name.
bool IsLeafOf(const std::string& leaf, const std::string& name)
{
    const auto parts = PartsOfLeaf(leaf);
    return parts.has_value() && LeafOf(name, parts->second) == leaf;
}

// The usual leftover of the file at path.
std::string UsualName(const std::string& path)
{
    const PathParts place = PartsOf(path);
    return place.folder + LeafOf(place.name, 0);
}

bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the leftover at name is where a leftover of the file (described by file) may be: named as one of it, in
// the folder of one of its names.
bool NamedForFile(const std::string& name, const struct stat& file)
{
    const PathParts place = PartsOf(name);
    const auto parts = PartsOfLeaf(place.name);
    if (!parts.has_value()) return false;
    const auto isFile = [&](const std::string& entry) {
        struct stat info {};
        return IsLeafOf(place.name, entry) && ::lstat((place.folder + entry).c_str(), &info) == 0 &&
               SameInode(info, file);
    };
    if (parts->first[0] == '.') return isFile(parts->first.substr(1));
    DIR* dir = ::opendir(place.folder.empty() ? "." : place.folder.c_str());
    if (dir == nullptr) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (isFile(entry->d_name)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// A descriptor that is closed with its owner.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int Get() const { return m_fd; }

private:
    int m_fd = -1;
};

// A leftover of the file, open for reading (or why it cannot be), as found.
struct Candidate {
    std::string name;
    Descriptor fd;
    struct stat info {};
    int error = 0;       // why it cannot be read: it was not opened
    bool byName = true;  // found by the file's name, not through its pointer
    // Pointed to in a folder where the file has no name any more (that name went after a rewrite died): acted on
    // only where its record names the file itself, else left as it is.
    bool stray = false;
};

// What is at name, taken for a leftover of the file open as fd (described by file) only where this program may
// have made it: a regular file of one link on the file's disk, owned by an account that may write the file. Opened
// without following a link or waiting for a writer (a named pipe); present says whether anything is at name.
std::optional<Candidate> Own(const std::string& name, int fd, const struct stat& file, bool* present = nullptr)
{
    struct stat named {};
    const bool there = ::lstat(name.c_str(), &named) == 0;
    if (present != nullptr) *present = there;
    if (!there || !S_ISREG(named.st_mode) || named.st_nlink != 1 || named.st_dev != file.st_dev ||
        !MayWrite(fd, file, named.st_uid)) {
        return std::nullopt;
    }
    Candidate candidate;
    candidate.name = name;
    candidate.info = named;
    candidate.fd = Descriptor(::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (candidate.fd.Get() < 0) {
        candidate.error = errno;
        return candidate.error == ENOENT ? std::nullopt : std::optional(std::move(candidate));
    }
    struct stat opened {};
    if (::fstat(candidate.fd.Get(), &opened) != 0 || !SameInode(opened, named) || opened.st_nlink != 1 ||
        opened.st_uid != named.st_uid) {
        return std::nullopt;
    }
    candidate.info = opened;
    return candidate;
}

// The leftover of the file at path, open as fd (described by file): at the usual name beside it, or where the file
// points to. A start looks no further than the usual name for a file of one name with nothing there (one failed
// lstat); the lock (always) follows the pointer, so that a file cut short whose other name went is put back too.
// present: whether anything is at the usual name.
std::optional<Candidate> Find(int fd, const std::string& path, const struct stat& file, bool always,
                              bool& present)
{
    if (auto usual = Own(UsualName(path), fd, file, &present)) return usual;
    if (!always && !present && file.st_nlink < 2) return std::nullopt;
    std::string name(4096, '\0');
    const ssize_t got = ::fgetxattr(fd, kPointer, name.data(), name.size());
    if (got <= 0) return std::nullopt;
    name.resize(static_cast<std::size_t>(got));
    if (name == UsualName(path) || !PartsOfLeaf(PartsOf(name).name).has_value()) return std::nullopt;
    const bool stray = !NamedForFile(name, file);
    auto pointed = Own(name, fd, file);
    if (!pointed.has_value() || (stray && pointed->error != 0)) return std::nullopt;
    pointed->byName = false;
    pointed->stray = stray;
    return pointed;
}

// Whether the leftover (described by leftover) was last written before the file open as fd was made: then it is
// not that file's.
bool Predates(const struct stat& leftover, int fd)
{
    struct statx file {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &file) != 0 || (file.stx_mask & STATX_BTIME) == 0) return false;
    return leftover.st_mtim.tv_sec < file.stx_btime.tv_sec ||
           (leftover.st_mtim.tv_sec == file.stx_btime.tv_sec && leftover.st_mtim.tv_nsec < file.stx_btime.tv_nsec);
}

// Removed where the name still leads to the leftover (described by kept) and the folder allows; else emptied, so
// that it has nothing to put back.
void Dispose(const std::string& name, const struct stat& kept)
{
    struct stat named {};
    if (::lstat(name.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || !SameInode(named, kept)) return;
    if (::unlink(name.c_str()) == 0) return;
    const Descriptor writable(::open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (writable.Get() >= 0 && ::fstat(writable.Get(), &opened) == 0 && SameInode(opened, kept)) {
        (void)::ftruncate(writable.Get(), 0);
    }
}

// Whether a leftover that belongs to no file (described by info) is this account's to clear.
bool MayClear(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_nlink == 1 && (::geteuid() == 0 || info.st_uid == ::geteuid());
}

// Clears away this account's leftovers in the folder whose file has no name there any more (deleted, moved away):
// nothing could ever put them back. What other accounts left there is theirs to clear.
void SweepOrphans(const PathParts& place)
{
    DIR* dir = ::opendir(place.folder.empty() ? "." : place.folder.c_str());
    if (dir == nullptr) return;
    std::vector<std::pair<std::string, std::string>> leftovers;  // the name, what stands for the file's name
    std::unordered_set<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (auto parts = PartsOfLeaf(name)) {
            leftovers.emplace_back(name, std::move(parts->first));
        } else {
            names.insert(name);
        }
    }
    std::unordered_set<std::string> sums;
    for (const auto& [leaf, file] : leftovers) {
        if (file[0] == '#' && sums.empty()) {
            for (const std::string& name : names) sums.insert(SumOf(name));
        }
        const bool named = file[0] == '.' ? names.count(file.substr(1)) != 0 : sums.count(file) != 0;
        struct stat info {};
        if (!named && ::fstatat(::dirfd(dir), leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && MayClear(info)) {
            Dispose(place.folder + leaf, info);
        }
    }
    ::closedir(dir);
}

struct Verdict {
    std::optional<std::string> content;  // what the file holds once its leftover is settled
    bool restore = false;                // whether that is the old content, to be put back
    bool settled = true;                 // whether the leftover is done with, to be cleared
};

// The leftover judged against the file open as fd; nothing when it is not this file's, or has nothing to put back.
// Its record is read and checked first; its old content, as long as the record says, only for this file.
Verdict Judge(const Candidate& leftover, int fd, const std::string& path, const std::string& what)
{
    int error = 0;
    const auto size = static_cast<std::uint64_t>(leftover.info.st_size);
    const std::optional<Record> record = Sealed(leftover.fd.Get(), size, error);
    if (error != 0) Fail(what, path, error);
    const Verdict none{std::nullopt, false, !leftover.stray};
    if (!record.has_value() || !SameFile(record->file, IdentityOf(fd), leftover.byName)) return none;
    // Read through a descriptor of its own: the lock's is open for writing only.
    std::string now;
    const Descriptor readFd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (readFd.Get() < 0) Fail("Cannot read", path, errno);
    struct stat file {};
    struct stat read {};
    error = ::fstat(fd, &file) != 0 || ::fstat(readFd.Get(), &read) != 0 ? errno : 0;
    if (error == 0 && !SameInode(file, read)) error = ESTALE;
    if (error == 0) error = ReadWhole(readFd.Get(), now);
    if (error != 0) Fail("Cannot read", path, error);
    std::string old;
    if ((error = ReadAt(leftover.fd.Get(), 0, record->oldSize, old)) != 0) Fail(what, path, error);
    if (Checksum(old) != record->oldChecksum) return none;
    switch (Compare(now, old, *record)) {
    case Found::Old: return {std::move(old), false, true};
    case Found::Cut: return {std::move(old), true, true};
    case Found::New: return {std::move(now), false, true};
    case Found::Another: break;
    }
    return none;
}

// A number for a leftover beside something else at the usual name: not one that another account can guess.
std::uint64_t UnusualNumber()
{
    thread_local std::mt19937_64 random(std::random_device{}());
    return 2 + random() % 1000000000;
}

}  // namespace

Leftover::Leftover(int fd, const std::string& path, std::string_view old, std::string_view written,
                   const std::function<void()>& step)
    : m_file(fd)
{
    const std::string what = "Cannot keep the old content beside";
    const auto stepped = [&] {
        if (step) step();
    };
    struct stat file {};
    if (::fstat(fd, &file) != 0) Fail(what, path, errno);
    const PathParts place = PartsOf(path);
    // Always a new file of this account's: what another account put at the name is left as it is, and nothing of
    // the file is ever written into a file that another account made.
    int error = 0;
    constexpr int kAttempts = 20;
    for (int attempt = 0; attempt < kAttempts && m_fd < 0; ++attempt) {
        m_name = place.folder + LeafOf(place.name, attempt == 0 ? 0 : UnusualNumber());
        // Where the file's name does not say where it is, the file points to it, before it is made: a kill then
        // never leaves one that nothing leads to.
        if (attempt > 0 || file.st_nlink > 1) {
            std::error_code failed;
            const std::string where = std::filesystem::absolute(m_name, failed).string();
            m_pointed = !failed && ::fsetxattr(fd, kPointer, where.data(), where.size(), 0) == 0;
            if (!m_pointed && attempt > 0) {
                error = failed ? failed.value() : errno;
                break;
            }
        }
        m_fd = ::open(m_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (m_fd < 0 && (error = errno) != EEXIST) break;
    }
    if (m_fd < 0) {
        if (m_pointed) (void)::fremovexattr(fd, kPointer);
        Fail(what, path, error);
    }
    error = 0;
    struct stat kept {};
    // Every account that may write the file may put it back: the file's group, mode and ACL, and where this account
    // cannot give it the file's owner or group, ACL entries for them; all before a byte of the content is in it.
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
    error = Overwrite(m_fd, {old, encoded, Seal(encoded)}, step);
    if (error == 0 && m_pointed) {
        stepped();
        if (::fsync(fd) != 0) error = errno;
        stepped();
    }
    if (error == 0) {
        SyncFolder(place);
        stepped();
    }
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
    struct stat kept {};
    if (::fstat(m_fd, &kept) == 0) Dispose(m_name, kept);
    if (m_pointed) (void)::fremovexattr(m_file, kPointer);
    ::close(m_fd);
    m_fd = -1;
}

std::optional<std::string> InterruptedContent(int fd, const std::string& path)
{
    const std::string what = "Cannot read the old content beside";
    struct stat file {};
    if (::fstat(fd, &file) != 0) return std::nullopt;
    bool present = false;
    const std::optional<Candidate> leftover = Find(fd, path, file, false, present);
    if (!leftover.has_value()) return std::nullopt;
    if (leftover->error != 0) {
        if (Predates(leftover->info, fd)) return std::nullopt;
        Fail(what, path, leftover->error);
    }
    return Judge(*leftover, fd, path, what).content;
}

void RestoreInterrupted(int fd, const std::string& path, const std::function<void()>& step)
{
    const std::string what = "Cannot put back the old content beside";
    struct stat file {};
    if (::fstat(fd, &file) != 0) return;
    SweepOrphans(PartsOf(path));
    bool present = false;
    const std::optional<Candidate> leftover = Find(fd, path, file, true, present);
    if (!leftover.has_value()) {
        // One of this account's, older than the file: its file went (deleted, replaced), and this one is not
        // among those that may write the new one.
        struct stat info {};
        const std::string usual = UsualName(path);
        if (present && ::lstat(usual.c_str(), &info) == 0 && MayClear(info) && Predates(info, fd)) {
            Dispose(usual, info);
        }
        return;
    }
    if (leftover->error != 0) {
        // Put back by an account that may read it; saving meanwhile would be undone by that.
        if (!Predates(leftover->info, fd)) Fail(what, path, leftover->error);
        Dispose(leftover->name, leftover->info);
        return;
    }
    const Verdict verdict = Judge(*leftover, fd, path, what);
    if (verdict.restore) {
        if (const int error = Overwrite(fd, {*verdict.content}, step); error != 0) Fail(what, path, error);
    }
    if (verdict.settled) Dispose(leftover->name, leftover->info);
    (void)::fremovexattr(fd, kPointer);
}

}  // namespace workbook
