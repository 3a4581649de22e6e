// The lock that lets one copy at a time save a file: never two holders, whether the file is there or made by the
// lock, and a waiter whose file a save replaced locks the file named now.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <sys/inotify.h>
#include <system_error>
#include <unistd.h>

#include "WorkbookSupport.h"
#include "framework/workbook/FileLock.h"
#include "framework/workbook/SaveFailure.h"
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
