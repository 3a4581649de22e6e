// A save into the class's file itself (its leftover, the old content, beside it) as a slow disk, a kill, a second
// name that goes and a security attribute meet it: waiting copies wait while it goes on, and the old content comes
// back wherever the next run finds the file as a kill left it.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "ClassFolder.h"
#include "SavingSupport.h"
#include "SharedFileSupport.h"
#include "WorkbookSupport.h"
#include "framework/workbook/IMWorkbook.h"
#include "framework/workbook/safety/FileLock.h"
#include "framework/workbook/safety/Leftover.h"
#include "support/Waiting.h"

using wbtest::Expected;
using wbtest::ReadFile;
using wbtest::Rows;
using wbtest::Wide;
using wbtest::ClassFolder;
namespace fs = std::filesystem;
using RowMap = std::map<std::string, std::vector<std::string>>;

// A disk whose every flush takes seconds: the pupil's save into the file flushes the old content beside it, the
// folder and the file, each longer than a copy waits for a holder that shows no progress; the copy waiting for
// the file all the same waits until the save is done, and then finds the pupil's row in it.
TEST_F(ClassFolder, ACopyWaitsForASaveIntoTheFileOnASlowDiskAsLongAsItGoesOn)
{
    constexpr auto kFlush = std::chrono::milliseconds(2000);
    constexpr auto kWait = std::chrono::milliseconds(3500);  // longer than a flush, shorter than the save
    const fs::path file = NewClass("class", 20);
    wbtest::TempDir signals;
    fs::permissions(signals.Path(), fs::perms::all);
    std::vector<std::string> argv = {"/usr/bin/env", "WORKBOOK_SLOW_FLUSH_IN=" + m_disk->Root().string(),
                                     "WORKBOOK_SLOW_FLUSH_MS=" + std::to_string(kFlush.count())};
    argv.insert(argv.end(), wbtest::kAsPupil.begin(), wbtest::kAsPupil.end());
    argv.insert(argv.end(), {IM_WORKBOOK_SAVER_SLOW_FLUSH, file.string(), "Аня", "a", "0", signals.Path().string()});
    const wbtest::Saver saver{wbtest::SpawnToFiles(argv, signals / "out", signals / "out.err"), signals / "out",
                              signals / "out.err"};
    ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(signals / "ready") || wbtest::Ended(saver.pid); }));
    wbtest::WriteFile(signals / "go", "go");
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return !wbtest::Leftovers(file.parent_path()).empty() || wbtest::Ended(saver.pid); }));

    const auto began = std::chrono::steady_clock::now();
    EXPECT_NO_THROW({ const workbook::FileLock lock(file.string(), kWait); });
    EXPECT_GT(std::chrono::steady_clock::now() - began, kWait) << "the save was still going on";
    std::string errors;
    const auto [status, printed] = wbtest::Finish(saver, &errors);
    EXPECT_EQ(status, 0) << printed << errors;
    EXPECT_EQ(printed, "1\n" + file.string()) << errors;
    EXPECT_EQ(Rows(file), (RowMap{{"Ира", Expected("i", 0, 20)}, {"Аня", Expected("a", 0, 1)}}));
}

// After a save into the file died, the file is as a kill leaves it; the teacher's next run puts the old content
// back, sets nothing aside and leaves nothing beside the file.
TEST_F(ClassFolder, TheNextRunPutsTheOldContentBackWhereverAKillLeftIt)
{
    constexpr int kRows = 200;
    struct State {
        const char* name;
        // The file after a save through save (the file or a second name of it) was killed once its leftover
        // was kept; old: its content before, written: what the save wrote.
        std::function<void(const fs::path& file, const fs::path& save, const std::string& old,
                           const std::string& written)>
            leave;
        bool secondName = false;
    };
    const State states[] = {
        {"a put-back killed between its write and its cut: the old content whole, then the new one's end",
         [](const fs::path& file, const fs::path&, const std::string& old, const std::string& written) {
             wbtest::WriteFile(file, old + written.substr(old.size()));
         }},
        {"cut short, and the second name it was saved through gone",
         [](const fs::path& file, const fs::path& save, const std::string& old, const std::string&) {
             wbtest::CutHalfway(file, old.size());
             fs::remove(save);
         },
         true},
    };
    int n = 0;
    for (const State& s : states) {
        SCOPED_TRACE(s.name);
        const fs::path file = NewClass("class" + std::to_string(++n), kRows);
        fs::path save = file;
        if (s.secondName) {
            const fs::path other = file.parent_path().string() + "-other";
            fs::create_directory(other);
            save = other / "stats.xls";
            fs::create_hard_link(file, save);
        }
        const std::string old = ReadFile(file);
        // What the pupil's save writes: the pupil's row added.
        const fs::path copy = m_disk->Root() / ("copy" + std::to_string(n) + ".xls");
        fs::copy_file(file, copy);
        {
            IMWorkbook pupil(Wide(copy), L"Аня");
            wbtest::AddRows(pupil, L"a", 0, 1);
            pupil.Save(L"");
        }
        const std::string written = ReadFile(copy);
        ASSERT_GT(written.size(), old.size());
        // The leftover as the save keeps it before it writes a byte of the file, which then dies.
        const int fd = ::open(save.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        { const workbook::Leftover kept(fd, save.string(), old, written); }
        ::close(fd);
        s.leave(file, save, old, written);

        IMWorkbook teacher(Wide(file), L"Ира");
        EXPECT_TRUE(ReadFile(file) == old) << "the old content is back";
        EXPECT_EQ(wbtest::FilesIn(file.parent_path()), std::vector<std::string>{"stats.xls"});
        if (s.secondName) {
            EXPECT_EQ(wbtest::FilesIn(save.parent_path()), std::vector<std::string>{});
        }
    }
}

// A file of two names that the pupil owns, shared with another account through its ACL, with a security attribute
// that only root may set listed before the ACL: the pupil's save is killed while it writes over the file, and the
// other account's next run reads and puts back the leftover and saves into the file.
TEST_F(ClassFolder, ALeftoverKeepsTheFilesAclPastAnAttributeItCannotTake)
{
    constexpr int kRows = 10000;  // a megabyte, so that the kill comes while the file is written
    const fs::path file = NewClass("class", kRows);
    const fs::path other = m_disk->Root() / "other";
    fs::create_directory(other);
    fs::create_hard_link(file, other / "stats.xls");
    ASSERT_EQ(wbtest::Run({"setfacl", "-b", file.string()}), 0);
    wbtest::Own(file, wbtest::kClass, 0640);
    ASSERT_EQ(::setxattr(file.c_str(), "security.wbtest", "1", 1, 0), 0);
    ASSERT_EQ(wbtest::Run({"setfacl", "-m", "u:" + std::to_string(wbtest::kReader) + ":rw", file.string()}), 0);
    const std::string old = ReadFile(file);
    ASSERT_TRUE(wbtest::KilledWithALeftover(wbtest::kAsPupil, file, old));
    wbtest::CutHalfway(file, old.size());

    std::string errors;
    const auto [status, printed] = wbtest::Finish(
        wbtest::SpawnSaver(wbtest::AsAccount(wbtest::kReader, wbtest::kReader), file, "Петя", "p", 0,
                           m_disk->Root() / "out"),
        &errors);
    EXPECT_EQ(status, 0) << printed << errors;
    EXPECT_EQ(printed, "1\n" + file.string()) << errors;
    EXPECT_EQ(Rows(file), (RowMap{{"Ира", Expected("i", 0, kRows)}, {"Петя", Expected("p", 0, 1)}}));
    // The folder keeps the pupil's leftover from the other account (the sticky bit): emptied, nothing to put back.
    for (const fs::path& leftover : wbtest::Leftovers(file.parent_path())) EXPECT_EQ(fs::file_size(leftover), 0u);
}
