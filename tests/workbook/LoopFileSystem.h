// A file system of a test's own: an ext4 image mounted through a loop device (root only). ext4 numbers a new file
// with the inode that a file just deleted freed; with small inodes (-I 128) it keeps times in whole seconds.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "WorkbookSupport.h"

namespace wbtest {

class LoopFileSystem {
public:
    explicit LoopFileSystem(const std::vector<std::string>& options = {})
    {
        const std::filesystem::path image = m_dir / "image";
        std::vector<std::string> mkfs = {"/sbin/mkfs.ext4", "-q", "-F"};
        mkfs.insert(mkfs.end(), options.begin(), options.end());
        mkfs.push_back(image.string());
        std::string log;
        if (Run({"truncate", "-s", "16M", image.string()}, {}, &log) != 0 || Run(mkfs, {}, &log) != 0) {
            m_failure = log;
            return;
        }
        std::filesystem::create_directory(Root());
        // Other accounts reach the files in it.
        std::filesystem::permissions(m_dir.Path(), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
        m_mounted = Run({"/bin/mount", "-o", "loop", image.string(), Root().string()}, {}, &log) == 0;
        if (!m_mounted) m_failure = log;
    }
    ~LoopFileSystem()
    {
        if (m_mounted) Run({"/bin/umount", "-d", Root().string()});
    }
    LoopFileSystem(const LoopFileSystem&) = delete;
    LoopFileSystem& operator=(const LoopFileSystem&) = delete;
    bool Mounted() const { return m_mounted; }
    const std::string& Failure() const { return m_failure; }
    std::filesystem::path Root() const { return m_dir / "mnt"; }

private:
    TempDir m_dir;
    bool m_mounted = false;
    std::string m_failure;
};

}  // namespace wbtest
