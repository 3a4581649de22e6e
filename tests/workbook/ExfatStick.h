// A stick's file system of a test's own: exFAT through FUSE, on a loop device (root only). It numbers the files anew
// at every mount, in the order they are first looked up, as the kernel's FAT drivers do when they drop their cache.
#pragma once

#include <filesystem>
#include <string>
#include <unistd.h>

#include "WorkbookSupport.h"

namespace wbtest {

class ExfatStick {
public:
    // Why the stick cannot be had here, or empty when it can.
    static std::string Missing()
    {
        if (::geteuid() != 0) return "mounting a file system of the test's own needs root";
        if (!std::filesystem::exists("/dev/fuse")) return "no FUSE device (/dev/fuse)";
        if (!std::filesystem::exists("/sbin/mkfs.exfat") || !std::filesystem::exists("/sbin/mount.exfat-fuse")) {
            return "exfatprogs and exfat-fuse are not installed";
        }
        return {};
    }

    ExfatStick()
    {
        const std::filesystem::path image = m_dir / "image";
        std::filesystem::create_directory(Root());
        // Other accounts reach the files in it.
        std::filesystem::permissions(m_dir.Path(), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
        if (Run({"truncate", "-s", "32M", image.string()}, {}, &m_failure) != 0 ||
            Run({"/sbin/mkfs.exfat", image.string()}, {}, &m_failure) != 0) {
            return;
        }
        Mount();
    }
    ~ExfatStick() { Unmount(); }
    ExfatStick(const ExfatStick&) = delete;
    ExfatStick& operator=(const ExfatStick&) = delete;

    // As a replug does: whatever was written is on the stick, and its files are numbered anew.
    bool Remount() { return Unmount() && Mount(); }
    bool Mounted() const { return m_mounted; }
    const std::string& Failure() const { return m_failure; }
    std::filesystem::path Root() const { return m_dir / "mnt"; }

private:
    // Every file writable by every account, as on a stick, and owned by another account than the pupils': their
    // saves go into the file itself.
    bool Mount()
    {
        m_mounted = Run({"/bin/mount", "-t", "exfat-fuse", "-o", "loop,uid=4000,gid=4000,umask=0",
                         (m_dir / "image").string(), Root().string()},
                        {}, &m_failure) == 0;
        return m_mounted;
    }
    bool Unmount()
    {
        if (m_mounted && Run({"/bin/umount", "-d", Root().string()}, {}, &m_failure) == 0) m_mounted = false;
        return !m_mounted;
    }

    TempDir m_dir;
    bool m_mounted = false;
    std::string m_failure;
};

}  // namespace wbtest
