// The lock file that the machine's own lock of this process holds, where the tests' fake flock says the file
// system gives no locks (NoLocks.cpp), so that a test can reach it or plant something at its name.
#pragma once

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace wbtest {

// The name of the first lock file of the machine's own that this process holds open; empty when none. Found by
// its inode: a lock file is made under a draft name, which is what the process's descriptor recalls.
inline std::filesystem::path HeldMachineLockFile()
{
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const fs::path target = fs::read_symlink(entry.path(), error);
        struct stat held {};
        if (error || target.filename().string().rfind(".wb-lock-", 0) != 0 ||
            ::stat(entry.path().c_str(), &held) != 0) {
            continue;
        }
        for (const auto& named : fs::directory_iterator(target.parent_path())) {
            struct stat info {};
            if (::lstat(named.path().c_str(), &info) == 0 && info.st_dev == held.st_dev && info.st_ino == held.st_ino) {
                return named.path();
            }
        }
    }
    return {};
}

}  // namespace wbtest
