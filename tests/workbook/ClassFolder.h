// A class's statistics file on a disk of the test's own, shared as a school shares it (root only): the teacher's
// file, writable by the class's group (the pupil), readable by one more account through its ACL and by nobody
// else; the folder takes files from every account and keeps each account's own (the sticky bit).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "LoopFileSystem.h"
#include "SavingSupport.h"
#include "SharedFileSupport.h"

namespace wbtest {

// An account that may read the class's file but not write it, and one that may not even read it.
inline constexpr uid_t kReader = 4001;
inline constexpr uid_t kStranger = 4002;

// What a planted thing is, byte for byte where it is small: left as it is, it stays equal.
struct Planted {
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    off_t size = 0;
    std::string bytes;
    std::vector<std::string> entries;  // a folder's
    bool operator==(const Planted&) const = default;
};

inline void PrintTo(const Planted& p, std::ostream* out)
{
    *out << std::oct << p.mode << std::dec << " " << p.owner << ":" << p.group << " " << p.size << " bytes";
}

inline std::optional<Planted> PlantedAt(const std::filesystem::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    Planted planted{info.st_mode, info.st_uid, info.st_gid, info.st_size, {}, {}};
    if (S_ISREG(info.st_mode) && info.st_size <= (1 << 20)) planted.bytes = ReadFile(path);
    if (S_ISDIR(info.st_mode)) planted.entries = FilesIn(path);
    return planted;
}

// Gives what is at path to the account, with the mode.
inline void Own(const std::filesystem::path& path, uid_t account, mode_t mode)
{
    ASSERT_EQ(::lchown(path.c_str(), account, account), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

class ClassFolder : public testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0) GTEST_SKIP() << "accounts of their own and a disk of the test's own need root";
        m_disk.emplace();
        ASSERT_TRUE(m_disk->Mounted()) << m_disk->Failure();
    }

    // A class folder of that name on the disk, holding the teacher's file with rows; the file.
    std::filesystem::path NewClass(const std::string& name, int rows)
    {
        const std::filesystem::path folder = m_disk->Root() / name;
        std::filesystem::create_directory(folder);
        EXPECT_EQ(::chmod(folder.c_str(), 01777), 0);
        const std::filesystem::path file = folder / "stats.xls";
        MakeTeachersFile(file, rows);
        EXPECT_EQ(::chmod(file.c_str(), 0660), 0);
        EXPECT_EQ(wbtest::Run({"setfacl", "-m", "u:" + std::to_string(kReader) + ":r", file.string()}), 0);
        return file;
    }

    std::optional<LoopFileSystem> m_disk;
};

}  // namespace wbtest
