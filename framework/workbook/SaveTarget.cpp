#include "framework/workbook/SaveTarget.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "framework/workbook/SaveFailure.h"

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
    switch (info.st_mode & S_IFMT) {
    case S_IFREG: break;
    case S_IFDIR: Fail(what, path, EISDIR);
    case S_IFCHR:
    case S_IFBLK: Fail(what, path, Refusal::Device);
    case S_IFIFO: Fail(what, path, Refusal::Pipe);
    case S_IFSOCK: Fail(what, path, Refusal::Socket);
    default: Fail(what, path, ELOOP);
    }
    // Root may write every file, so for root a file whose owner took away their own write permission counts
    // as read-only.
    if (::geteuid() == 0) {
        if ((info.st_mode & S_IWUSR) == 0) Fail(what, path, EACCES);
    } else if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        Fail(what, path, errno);
    }
}

bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b) return true;
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace workbook
