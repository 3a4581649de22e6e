// The lock that lets one copy at a time save a file: never two holders, whether the file is there or made by the
// lock, a waiter whose file a save replaced locks the file named now, a waiter waits on while other copies' saves
// change the file, and nothing beside the file stands in the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "WorkbookSupport.h"
#include "framework/workbook/FileLock.h"
#include "framework/workbook/IMWorkbook.h"
#include "framework/workbook/SaveFailure.h"
#include "platform/text/Utf8.h"
#include "support/Waiting.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Whether taking the lock within the wait fails because another holder keeps it.
bool KeptByAnother(const fs::path& file, std::chrono::milliseconds wait)
{
    try {
        const workbook::FileLock lock(file.string(), wait);
    } catch (const std::system_error& e) {
        return e.code().value() == static_cast<int>(workbook::Refusal::Locked) &&
               e.code().category() == workbook::RefusalCategory();
    }
    return false;
}

}  // namespace

TEST(FileLock, HasOneHolderAtATimeAndLeavesNoEmptyFileOfItsOwn)
{
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "a file" : "no file yet");
        wbtest::TempDir dir;
        const auto file = dir / "stats.xls";
        if (existing) wbtest::WriteFile(file, "rows");
        {
            const workbook::FileLock first(file.string());
            EXPECT_TRUE(fs::exists(file));
            EXPECT_TRUE(KeptByAnother(file, 200ms));
        }
        EXPECT_FALSE(KeptByAnother(file, 200ms)) << "free once let go";
        if (existing) {
            EXPECT_EQ(wbtest::ReadFile(file), "rows");
        } else {
            EXPECT_FALSE(fs::exists(file)) << "the empty file the lock made goes with it";
        }
        EXPECT_EQ(wbtest::FilesIn(dir.Path()), existing ? std::vector<std::string>{"stats.xls"}
                                                        : std::vector<std::string>{});
    }
}

TEST(FileLock, AWaiterWhoseFileASaveReplacedLocksTheFileNamedNow)
{
    wbtest::TempDir dir;
    const auto file = dir / "stats.xls";
    wbtest::WriteFile(file, "old");
    auto first = std::make_unique<workbook::FileLock>(file.string());

    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, file.c_str(), IN_OPEN), 0);
    // The waiter opens the old file and waits on it.
    auto waiter = std::async(std::launch::async, [&] { return KeptByAnother(file, 5s); });
    EXPECT_TRUE(testing_support::WaitUntil([&] {
        char buffer[4096];
        return ::read(watch, buffer, sizeof buffer) > 0;
    }));
    ::close(watch);

    // The holder's save puts a new file in its place, and a third copy locks that one.
    wbtest::WriteFile(dir / "new", "new");
    fs::rename(dir / "new", file);
    const workbook::FileLock third(file.string(), 200ms);
    first.reset();
    EXPECT_TRUE(waiter.get()) << "the waiter must not hold the replaced file while the third holds the file named now";
}

// Copies closing together on a big file take turns for longer than the wait in all: each save that changes the file
// starts the wait again. A holder that changes nothing still makes the waiter give up.
TEST(FileLock, AWaiterGivesUpOnlyAfterAWaitWithoutProgress)
{
    constexpr auto kWait = 500ms;
    for (const bool progress : {true, false}) {
        SCOPED_TRACE(progress ? "the holders save" : "the holder is stuck");
        wbtest::TempDir dir;
        const auto file = dir / "stats.xls";
        wbtest::WriteFile(file, "rows");
        auto holder = std::make_unique<workbook::FileLock>(file.string());
        auto waiter = std::async(std::launch::async, [&] { return KeptByAnother(file, kWait); });
        if (progress) {
            // Saves, each well within the wait, for four waits in all.
            const auto end = std::chrono::steady_clock::now() + 4 * kWait;
            while (std::chrono::steady_clock::now() < end) {
                std::ofstream(file, std::ios::app) << "row\n";
                std::this_thread::sleep_for(kWait / 20);
            }
            EXPECT_EQ(waiter.wait_for(0s), std::future_status::timeout) << "the waiter gave up while saves went on";
            std::ofstream(file, std::ios::app) << "row\n";
            holder.reset();
            EXPECT_FALSE(waiter.get()) << "the waiter has its turn";
        } else {
            EXPECT_TRUE(waiter.get());
        }
    }
}

// Whatever others leave beside the file, where earlier versions kept their lock files, neither hangs a save nor
// keeps it from the file.
TEST(FileLock, NothingBesideTheFileHoldsItsSaves)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path& at)> make;
    };
    const Case cases[] = {
        {"a named pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }},
        {"a link to a missing file", [](const fs::path& at) { fs::create_symlink("missing", at); }},
        {"another account's private file", [](const fs::path& at) {
             wbtest::WriteFile(at, "");
             fs::permissions(at, fs::perms::owner_read | fs::perms::owner_write);
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wbtest::TempDir dir;
        const auto file = dir / "stats.xls";
        c.make(dir / ".stats.xls.lock");
        const auto before = wbtest::FilesIn(dir.Path());
        for (int save = 0; save < 2; ++save) {
            IMWorkbook book(platform::FromUtf8(file.string()), L"Аня");
            book.AddRow(L"a", std::to_wstring(save), L"Number");
            book.Save(L"");
        }
        EXPECT_EQ(wbtest::ReadSheets(wbtest::ReadFile(file)).at(0).rows.size(), 2u);
        auto after = before;
        after.push_back("stats.xls");
        std::sort(after.begin(), after.end());
        EXPECT_EQ(wbtest::FilesIn(dir.Path()), after) << "only the file is new; what stood beside it is left";
    }
}

// Two copies whose first save of a missing file comes at the same moment: both find no file, one makes it, and the
// other must lock that file instead of failing on the name being taken. The window is short, so many rounds.
TEST(FileLock, TwoCopiesMakingTheMissingFileAtOnceBothGetIt)
{
    wbtest::TempDir dir;
    const auto file = dir / "stats.xls";
    for (int round = 0; round < 500; ++round) {
        std::atomic<int> ready{0};
        const auto take = [&] {
            ++ready;
            while (ready < 2) {
            }
            try {
                const workbook::FileLock lock(file.string());
            } catch (const std::system_error& e) {
                return std::string(e.what());
            }
            return std::string();
        };
        auto other = std::async(std::launch::async, take);
        const std::string mine = take();
        const std::string its = other.get();
        ASSERT_EQ(mine + its, "") << "round " << round;
        ASSERT_FALSE(fs::exists(file));
    }
}
