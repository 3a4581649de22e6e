#include "framework/workbook/safety/Leftover.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <mutex>
#include <unordered_set>
#include <random>
#include <utility>
#include <vector>

#include "framework/workbook/safety/FileAttributes.h"
#include "framework/workbook/safety/FileBytes.h"
#include "framework/workbook/safety/LeftoverName.h"
#include "framework/workbook/safety/LeftoverRecord.h"
#include "framework/workbook/safety/PathParts.h"
#include "framework/workbook/safety/SaveFailure.h"

namespace workbook {

using namespace leftover;

namespace {

// On a file of several names, where its leftover is: a start through a name in another folder finds it there.
constexpr const char* kPointer = "user.wb.leftover";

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
    // One for the process, not thread_local: see Random() in LockWait.cpp.
    static std::mutex mutex;
    static std::mt19937_64 random(std::random_device{}());
    const std::lock_guard lock(mutex);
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
