// Helpers of the tests of a statistics file shared between accounts: the teacher's file, the accounts, and a copy
// of the program killed while its save writes over the file in place, so that the old content it keeps beside the
// file (".~wb.<name>.old", its leftover) stays there as a kill or a crash leaves it.
#pragma once

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "SavingSupport.h"
#include "WorkbookSupport.h"
#include "support/Waiting.h"

namespace wbtest {

// The teacher's file: the teacher's rows, owned by root, in the class's group, group-writable; its content.
inline std::string MakeTeachersFile(const std::filesystem::path& file, int rows)
{
    IMWorkbook teacher(Wide(file), L"Ира");
    AddRows(teacher, L"i", 0, rows);
    teacher.Save(L"");
    EXPECT_EQ(::chown(file.c_str(), 0, kClass), 0);
    namespace fs = std::filesystem;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read);
    return ReadFile(file);
}

inline bool Ended(pid_t pid)
{
    siginfo_t ended{};
    return ::waitid(P_PID, pid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid;
}

// The leftovers in the folder.
inline std::vector<std::filesystem::path> Leftovers(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".~wb", 0) == 0 && name.size() > 8 && name.substr(name.size() - 4) == ".old") {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Runs the saver (under prefix, an account's) for one row of the pupil and kills it as soon as it writes over the
// file: the old content is then on the disk beside the file, unless the save was quicker than the kill.
inline void KillWhileRewriting(const std::vector<std::string>& prefix, const std::filesystem::path& file,
                               const std::string& pupil)
{
    TempDir signals;
    std::filesystem::permissions(signals.Path(), std::filesystem::perms::all);
    const auto saver = SpawnSaver(prefix, file, pupil, "a", 0, signals / "out", {}, signals.Path());
    ASSERT_TRUE(testing_support::WaitUntil([&] { return std::filesystem::exists(signals / "ready") || Ended(saver.pid); }));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(watch, file.c_str(), IN_MODIFY), 0);
    WriteFile(signals / "go", "go");
    EXPECT_TRUE(testing_support::WaitUntil([&] {
        alignas(inotify_event) char buffer[4096];
        return ::read(watch, buffer, sizeof buffer) > 0 || Ended(saver.pid);
    }, testing_support::kPatience, std::chrono::milliseconds(0)));
    ::kill(saver.pid, SIGKILL);
    ::close(watch);
    Finish(saver);
}

// Kills the saves of the file (holding old) under prefix until one leaves its leftover beside the file.
inline testing::AssertionResult KilledWithALeftover(const std::vector<std::string>& prefix,
                                                    const std::filesystem::path& file, const std::string& old)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        WriteFile(file, old);
        KillWhileRewriting(prefix, file, "Аня");
        const auto leftovers = Leftovers(file.parent_path());
        if (!leftovers.empty() && std::filesystem::file_size(leftovers.front()) > 0) {
            return testing::AssertionSuccess();
        }
    }
    return testing::AssertionFailure() << "no kill came while the file was written";
}

// The file cut short where a crash can cut it, at a block, halfway through the old content.
inline void CutHalfway(const std::filesystem::path& file, std::size_t oldSize)
{
    std::filesystem::resize_file(file, oldSize / 2 / 4096 * 4096);
}

}  // namespace wbtest
