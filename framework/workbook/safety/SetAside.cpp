#include "framework/workbook/safety/SetAside.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "framework/workbook/safety/FileLock.h"

namespace workbook {

namespace {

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

}  // namespace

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

}  // namespace workbook
