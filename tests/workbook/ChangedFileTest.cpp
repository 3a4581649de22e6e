// A save writes into the statistics file as it is at that moment: one moved away, deleted, emptied, damaged or
// replaced while a copy runs gets that copy's new rows and nothing it read before; an outside edit is seen even
// where the file system keeps whole seconds; and a file of the same name elsewhere is never taken for it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "LoopFileSystem.h"
#include "SavingSupport.h"
#include "WorkbookSupport.h"
#include "framework/workbook/IMWorkbook.h"
#include "support/Waiting.h"

using wbtest::TempDir;
using wbtest::Wide;
namespace fs = std::filesystem;
using RowMap = std::map<std::string, std::vector<std::string>>;

namespace {

void SaveRun(const fs::path& file, const std::wstring& pupil, const std::wstring& caption)
{
    IMWorkbook book(Wide(file), pupil);
    book.AddRow(caption, L"1", L"Number");
    book.Save(L"");
}

struct stat StatOf(const fs::path& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info;
}

}  // namespace

TEST(ChangedFile, ASaveTakesTheFileAsItIsThenAndNeverBringsBackRowsItNoLongerHolds)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path& file, const fs::path& archive)> change;
        RowMap others;  // the rows of other pupils that the file must hold besides this run's
    };
    const Case cases[] = {
        {"moved to an archive", [](const fs::path& file, const fs::path& archive) { fs::rename(file, archive); },
         {}},
        {"deleted", [](const fs::path& file, const fs::path&) { fs::remove(file); }, {}},
        {"emptied", [](const fs::path& file, const fs::path&) { fs::resize_file(file, 0); }, {}},
        {"damaged", [](const fs::path& file, const fs::path&) { wbtest::WriteFile(file, "<Workbook><Work"); }, {}},
        {"replaced by another year's file",
         [](const fs::path& file, const fs::path& archive) {
             SaveRun(archive, L"Вера", L"v");
             fs::rename(archive, file);
         },
         {{"Вера", {"v=1"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / "stats.xls";
        const auto archive = dir / "archive.xls";
        SaveRun(file, L"Аня", L"a");
        IMWorkbook book(Wide(file), L"Боря");
        book.AddRow(L"b", L"1", L"Number");
        c.change(file, archive);
        book.Save(L"");
        RowMap expected = c.others;
        expected["Боря"] = {"b=1"};
        EXPECT_EQ(wbtest::Rows(file), expected);
        // A later save adds its rows once.
        book.AddRow(L"b", L"2", L"Number");
        book.Save(L"");
        expected["Боря"].push_back("b=2");
        EXPECT_EQ(wbtest::Rows(file), expected);
        if (fs::exists(archive)) {
            EXPECT_EQ(wbtest::Rows(archive), (RowMap{{"Аня", {"a=1"}}})) << "the archive is left as it was";
        }
        // Save As writes the same view.
        book.Save(Wide(dir / "copy.xls"));
        EXPECT_EQ(wbtest::Rows(dir / "copy.xls"), expected);
    }
}

// Within one second a write of the same size whose modification time is put back leaves every time of the file as
// it was; the copy that read the file in that second must read it again before it saves.
TEST(ChangedFile, AnOutsideEditInTheSecondOfTheReadIsSeenWhereTimesAreWholeSeconds)
{
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system of the test's own takes root";
    // Its times are whole seconds, as ext3 keeps them.
    wbtest::LoopFileSystem disk({"-I", "128"});
    ASSERT_TRUE(disk.Mounted()) << disk.Failure();
    const auto file = disk.Root() / "stats.xls";
    // The read and the edit must fall within one second; a try that crosses into the next is made again.
    bool oneSecond = false;
    for (int attempt = 0; attempt < 50 && !oneSecond; ++attempt) {
        fs::remove(file);
        SaveRun(file, L"Аня", L"a");
        const struct stat written = StatOf(file);
        IMWorkbook book(Wide(file), L"Боря");
        book.AddRow(L"b", L"1", L"Number");
        {
            std::string bytes = wbtest::ReadFile(file);
            const auto at = bytes.find(">1</");
            ASSERT_NE(at, std::string::npos);
            const int fd = ::open(file.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::pwrite(fd, "2", 1, static_cast<off_t>(at + 1)), 1);
            const timespec times[2] = {written.st_atim, written.st_mtim};
            ASSERT_EQ(::futimens(fd, times), 0);
            ::close(fd);
        }
        const struct stat edited = StatOf(file);
        ASSERT_EQ(edited.st_mtim.tv_nsec, 0) << "the file system keeps whole seconds";
        oneSecond = edited.st_ctim.tv_sec == written.st_ctim.tv_sec && edited.st_size == written.st_size;
        if (!oneSecond) continue;
        book.Save(L"");
        EXPECT_EQ(wbtest::Rows(file), (RowMap{{"Аня", {"a=2"}}, {"Боря", {"b=1"}}}));
    }
    EXPECT_TRUE(oneSecond) << "no try fell within one second";
}

// An outside edit made while a start reads a big file, in a part already read, is kept at the close: what the start
// read is not taken for the file as edited.
TEST(ChangedFile, AnEditDuringAStartsReadIsNotWrittenOverAtTheClose)
{
    if (::geteuid() != 0) GTEST_SKIP() << "holding a read midway (fanotify) takes root";
    TempDir dir;
    const auto file = dir / "stats.xls";
    SaveRun(file, L"Аня", L"a");
    {
        IMWorkbook teacher(Wide(file), L"Ира");
        wbtest::AddRows(teacher, L"i", 0, 2000);
        teacher.Save(L"");
    }
    ASSERT_GT(fs::file_size(file), 2u * 65536) << "read in several parts";
    const auto at = wbtest::ReadFile(file).find(">1</");  // Аня's, the first sheet's
    ASSERT_NE(at, std::string::npos);

    const int watch = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_LARGEFILE);
    ASSERT_GE(watch, 0) << std::strerror(errno);
    ASSERT_EQ(::fanotify_mark(watch, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, file.c_str()), 0);
    // Each read of the file waits for an answer; before the second one the edit is made, and the file system's
    // clock passes its time, so that nothing but the read itself can tell that the edit came during it.
    std::atomic<bool> reading{true};
    std::thread answering([&] {
        int reads = 0;
        while (reading) {
            pollfd ready{watch, POLLIN, 0};
            if (::poll(&ready, 1, 10) <= 0) continue;
            alignas(fanotify_event_metadata) char buffer[4096];
            const ssize_t got = ::read(watch, buffer, sizeof buffer);
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (ssize_t left = got; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (++reads == 2) {
                    const int fd = ::open(file.c_str(), O_WRONLY);
                    EXPECT_EQ(::pwrite(fd, "2", 1, static_cast<off_t>(at + 1)), 1);
                    ::close(fd);
                    struct stat edited {};
                    ::stat(file.c_str(), &edited);
                    EXPECT_TRUE(testing_support::WaitUntil([&] {
                        timespec now {};
                        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
                        return now.tv_sec > edited.st_ctim.tv_sec ||
                               (now.tv_sec == edited.st_ctim.tv_sec && now.tv_nsec > edited.st_ctim.tv_nsec);
                    }));
                }
                const fanotify_response answer{event->fd, FAN_ALLOW};
                EXPECT_EQ(::write(watch, &answer, sizeof answer), static_cast<ssize_t>(sizeof answer));
                ::close(event->fd);
            }
        }
    });
    IMWorkbook book(Wide(file), L"Боря");
    reading = false;
    answering.join();
    ::close(watch);
    book.AddRow(L"b", L"1", L"Number");
    book.Save(L"");
    EXPECT_EQ(wbtest::Rows(file).at("Аня"), std::vector<std::string>{"a=2"});
    EXPECT_EQ(wbtest::Rows(file).at("Боря"), std::vector<std::string>{"b=1"});
}

// A stick with a file of the statistics file's name, before the statistics file exists: a copy goes there, and the
// statistics file is still written at the close.
TEST(ChangedFile, AFileOfTheSameNameInAnotherFolderIsACopyBeforeTheOwnFileExists)
{
    for (const bool onTheStick : {true, false}) {
        SCOPED_TRACE(onTheStick ? "a file on the stick" : "no file on the stick yet");
        TempDir dir;
        fs::create_directory(dir / "own");
        fs::create_directory(dir / "stick");
        const auto own = dir / "own" / "stats.xls";
        const auto stick = dir / "stick" / "stats.xls";
        if (onTheStick) SaveRun(stick, L"Вера", L"v");
        IMWorkbook book(Wide(own), L"Боря");
        book.AddRow(L"b", L"1", L"Number");
        book.Save(Wide(stick));
        EXPECT_EQ(wbtest::Rows(stick), (RowMap{{"Боря", {"b=1"}}}));
        EXPECT_FALSE(fs::exists(own)) << "a copy is no save of the own file";
        book.Save(L"");
        EXPECT_EQ(wbtest::Rows(own), (RowMap{{"Боря", {"b=1"}}}));
    }
}
