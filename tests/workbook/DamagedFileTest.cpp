// Setting a damaged statistics file aside: only the very file that was read, under its lock, never a good one that
// another copy saved at the name meanwhile; and the save that set it aside makes the new file at the name, also
// when the account saving is not the file's owner.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SavingSupport.h"
#include "WorkbookSupport.h"
#include "framework/workbook/IMWorkbook.h"
#include "platform/core/DebugLog.h"
#include "platform/text/Utf8.h"
#include "support/Waiting.h"

using wbtest::Expected;
using wbtest::ReadFile;
using wbtest::Rows;
using wbtest::TempDir;
using wbtest::Wide;
namespace fs = std::filesystem;

namespace {

const std::string kDamaged = "<?xml version=\"1.0\"?><Workbook><Worksheet";

using SheetRows = std::map<std::string, std::vector<std::string>>;

}  // namespace

// A start reads the damaged file while another copy reads it too (a shared lock, which the start's read shares
// and the lock for setting it aside waits for). Meanwhile that copy saves a good file at the name: the start reads
// that one and continues it.
TEST(DamagedFile, AStartSetsAsideOnlyTheFileItReadNeverAGoodOneSavedThereMeanwhile)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    const auto good = dir / "good.xls";
    {
        IMWorkbook other(Wide(good), L"Петя");
        wbtest::AddRows(other, L"p", 0, 2);
        other.Save(L"");
    }
    wbtest::WriteFile(file, kDamaged);
    const int reader = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(::flock(reader, LOCK_SH), 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, file.c_str(), IN_CLOSE_NOWRITE), 0);
    platform::DebugLog::Instance().Clear();

    auto start = std::async(std::launch::async, [&] {
        IMWorkbook book(Wide(file), L"Иван");
        book.AddRow(L"a", L"1", L"Number");
        book.Save(L"");
        return platform::ToUtf8(WidenString(book));
    });
    // The start has read the damaged file once it closes it again.
    EXPECT_TRUE(testing_support::WaitUntil([&] {
        alignas(inotify_event) char buffer[4096];
        return ::read(watch, buffer, sizeof buffer) > 0;
    }, testing_support::kPatience, std::chrono::milliseconds(1)));
    fs::rename(good, file);
    ::close(reader);
    ::close(watch);

    EXPECT_EQ(start.get(), file.string());
    EXPECT_EQ(wbtest::FilesIn(dir.Path()), std::vector<std::string>{"stats.xls"}) << "nothing set aside";
    EXPECT_EQ(Rows(file), (SheetRows{{"Петя", Expected("p", 0, 2)}, {"Иван", {"a=1"}}}));
    const std::wstring log = platform::DebugLog::Instance().Text();
    EXPECT_EQ(log.find(L"damaged"), std::wstring::npos) << platform::ToUtf8(log);
}

// In a class folder without the sticky bit the pupil's account may move the teacher's file but not write another
// file in its place as the teacher's. The file is damaged while the pupil's run is open: the pupil's save sets it
// aside and begins the file again at its name, as the pupil's own.
TEST(DamagedFile, ASaveThatSetsTheFileAsideMakesTheNewFileAtTheNameAlsoForAnotherAccount)
{
    if (::geteuid() != 0) GTEST_SKIP() << "a second account needs root";
    TempDir dir;
    ASSERT_EQ(::chown(dir.Path().c_str(), 0, wbtest::kClass), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0775), 0);
    const auto file = dir / "stats.xls";
    {
        IMWorkbook teacher(Wide(file), L"Ира");
        wbtest::AddRows(teacher, L"i", 0, 3);
        teacher.Save(L"");
    }
    ASSERT_EQ(::chown(file.c_str(), 0, wbtest::kClass), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    const fs::path signals = dir.Path().string() + ".signals";
    fs::create_directory(signals);
    ASSERT_EQ(::chmod(signals.c_str(), 0777), 0);

    const wbtest::Saver saver =
        wbtest::SpawnSaver(wbtest::kAsPupil, file, "Аня", "a", 0, dir.Path().string() + ".out", {}, signals);
    EXPECT_TRUE(testing_support::WaitUntil([&] { return fs::exists(signals / "ready"); }, testing_support::kPatience,
                                           std::chrono::milliseconds(5)));
    wbtest::WriteFile(file, kDamaged);
    wbtest::WriteFile(signals / "go", "go");
    std::string errors;
    const auto [status, printed] = wbtest::Finish(saver, &errors);
    fs::remove_all(signals);

    EXPECT_EQ(status, 0) << printed << errors;
    EXPECT_EQ(printed, "1\n" + file.string()) << "at the file's own name, not beside it";
    EXPECT_EQ(Rows(file), (SheetRows{{"Аня", {"a=0"}}}));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u) << "the pupil's new file";
    EXPECT_EQ(ReadFile(dir / "stats.xls.damaged"), kDamaged);
    EXPECT_EQ(wbtest::FilesIn(dir.Path()), (std::vector<std::string>{"stats.xls", "stats.xls.damaged"}));
    EXPECT_NE(errors.find("was set aside as \"" + file.string() + ".damaged\""), std::string::npos) << errors;
}
