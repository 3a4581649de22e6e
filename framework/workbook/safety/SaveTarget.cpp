#include "framework/workbook/safety/SaveTarget.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "framework/workbook/safety/SaveFailure.h"
#include "framework/workbook/safety/PathParts.h"

namespace workbook {

std::string FinalTarget(const std::string& path)
{
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
        std::vector<char> link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t length = ::readlink(at.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) return at;
        const std::string next(link.data(), static_cast<std::size_t>(length));
        const auto slash = at.rfind('/');
        at = next[0] == '/' || slash == std::string::npos ? next : at.substr(0, slash + 1) + next;
    }
    return at;
}

void CheckReplaceable(const std::string& path)
{
    const std::string what = "Cannot save over";
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return;
        Fail(what, path, errno);
    }
    if (!S_ISREG(info.st_mode)) FailNotAFile(what, path, info.st_mode);
    // Root may write every file, so for root a file whose owner took away their own write permission counts
    // as read-only.
    if (::geteuid() == 0) {
        if ((info.st_mode & S_IWUSR) == 0) Fail(what, path, EACCES);
    } else if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        Fail(what, path, errno);
    }
}

namespace {

bool SameInode(const std::string& a, const std::string& b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b) return true;
    if (Exists(a) || Exists(b)) return SameInode(a, b);
    // Neither is on the disk yet: one name in one folder, however the folder is spelled ("dir/./x", "sub/../x").
    const PathParts first = PartsOf(a);
    const PathParts second = PartsOf(b);
    const auto folder = [](const PathParts& parts) { return parts.folder.empty() ? std::string(".") : parts.folder; };
    return !first.name.empty() && first.name == second.name && SameInode(folder(first), folder(second));
}

bool ReplacesAnotherFile(const std::string& path, const std::string& own)
{
    const std::string target = FinalTarget(path);
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) return false;
    try {
        CheckReplaceable(target);
    } catch (const std::system_error&) {
        return false;
    }
    return own.empty() || !SameFile(target, FinalTarget(own));
}

}  // namespace workbook
