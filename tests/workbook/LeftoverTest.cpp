// The old content that a save writing over the file in place keeps beside it (its leftover) after the save was
// killed: put back only over the very file it came from as that save left it, readable by every account that may
// write the file, found through every name of a file with several, and never left to act on a file made later.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "ExfatStick.h"
#include "LoopFileSystem.h"
#include "SavingSupport.h"
#include "SharedFileSupport.h"
#include "WorkbookSupport.h"
#include "framework/workbook/safety/FileLock.h"
#include "framework/workbook/safety/Leftover.h"
#include "framework/workbook/IMWorkbook.h"
#include "platform/text/Utf8.h"
#include "support/ScopedState.h"

using wbtest::AddRows;
using wbtest::Expected;
using wbtest::Finish;
using wbtest::Inode;
using wbtest::KilledWithALeftover;
using wbtest::ReadFile;
using wbtest::Rows;
using wbtest::SpawnSaver;
using wbtest::TempDir;
using wbtest::Wide;
namespace fs = std::filesystem;
using RowMap = std::map<std::string, std::vector<std::string>>;

namespace {

constexpr int kRows = 10000;  // a megabyte, so that the kill comes while the file is written

// The teacher's rows in a file of the test's own account; its content.
std::string TeachersRows(const fs::path& file)
{
    IMWorkbook teacher(Wide(file), L"Ира");
    AddRows(teacher, L"i", 0, kRows);
    teacher.Save(L"");
    return ReadFile(file);
}

std::vector<std::string> SetAside(const fs::path& folder)
{
    std::vector<std::string> aside;
    for (const std::string& name : wbtest::FilesIn(folder)) {
        if (name.find(".damaged") != std::string::npos) aside.push_back(name);
    }
    return aside;
}

}  // namespace

// On ext4 a file made after another was deleted takes its inode number at once. After the pupil's save was killed,
// the teacher deletes the file, moves it to an archive, copies an edited workbook over it, or another program saves
// it through a new file renamed into place: the next runs keep what the teacher left and add their rows, and the
// leftover is gone.
TEST(Leftover, IsNeverPutBackOverAnotherFileAtTheNameOrWithItsNumber)
{
    if (::geteuid() != 0) GTEST_SKIP() << "a second account and a file system of the test's own need root";
    wbtest::LoopFileSystem disk;
    ASSERT_TRUE(disk.Mounted()) << disk.Failure();
    TempDir elsewhere;  // another file system
    struct Case {
        const char* name;
        std::function<void(const fs::path& file, const fs::path& edited)> change;
        const char* next = "stats.xls";  // where the next runs save
    };
    const auto renamedIntoPlace = [](const fs::path& file, const fs::path& edited) {
        const fs::path saved = file.parent_path() / "lu12345.tmp";
        fs::copy_file(edited, saved);
        fs::rename(saved, file);
    };
    const Case cases[] = {
        {"deleted", [](const fs::path& file, const fs::path&) { fs::remove(file); }},
        {"deleted, and another exercise's workbook made beside it",
         [](const fs::path& file, const fs::path&) { fs::remove(file); }, "other.xls"},
        {"moved to an archive",
         [&](const fs::path& file, const fs::path&) {
             fs::copy_file(file, elsewhere / "archive.xls", fs::copy_options::overwrite_existing);
             fs::remove(file);
         }},
        {"an edited workbook copied over it",
         [](const fs::path& file, const fs::path& edited) {
             ASSERT_EQ(wbtest::Run({"cp", edited.string(), file.string()}), 0);
         }},
        {"saved by another program through a new file renamed into place", renamedIntoPlace},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = disk.Root() / ("class" + std::to_string(++n));
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms::all);
        const fs::path file = folder / "stats.xls";
        const std::string old = wbtest::MakeTeachersFile(file, kRows);
        // The teacher's edit: the last number changed, the length kept.
        std::string edit = old;
        const std::string last = ">" + std::to_string(kRows - 1) + "<";
        edit.replace(edit.rfind(last), last.size(), ">" + std::string(last.size() - 2, '1') + "<");
        const fs::path edited = elsewhere / "edited.xls";
        wbtest::WriteFile(edited, edit);
        ASSERT_TRUE(KilledWithALeftover(wbtest::kAsPupil, file, old));

        c.change(file, edited);
        const fs::path target = folder / c.next;
        RowMap expected = fs::exists(target) ? Rows(target) : RowMap{};
        for (const wchar_t* caption : {L"n", L"m"}) {
            IMWorkbook run(Wide(target), L"Ира");
            AddRows(run, caption, 0, 1);
            run.Save(L"");
            expected["Ира"].push_back(platform::ToUtf8(caption) + "=0");
        }
        EXPECT_EQ(Rows(target), expected);
        EXPECT_EQ(wbtest::Leftovers(folder), std::vector<fs::path>{});
        EXPECT_EQ(SetAside(folder), std::vector<std::string>{});
        fs::remove_all(folder);
        fs::remove(elsewhere / "archive.xls");
    }
}

// The teacher shares the file with the pupil through an ACL. After the pupil's save was killed halfway, the
// teacher's next run reads and puts back the old content that the pupil's save kept, and saves into the file.
TEST(Leftover, TheOwnerOfAFileSharedThroughAnAclPutsBackAnotherAccountsLeftover)
{
    if (::geteuid() != 0) GTEST_SKIP() << "two accounts need root";
    constexpr uid_t kTeacher = 4000;
    TempDir dir;
    fs::permissions(dir.Path(), fs::perms::all);
    const fs::path file = dir / "stats.xls";
    const std::string old = wbtest::MakeTeachersFile(file, kRows);
    ASSERT_EQ(::chown(file.c_str(), kTeacher, kTeacher), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(wbtest::Run({"setfacl", "-m", "u:nobody:rw", file.string()}), 0);
    ASSERT_TRUE(KilledWithALeftover(wbtest::kAsPupil, file, old));
    wbtest::CutHalfway(file, old.size());

    std::string errors;
    const auto [status, printed] =
        Finish(SpawnSaver(wbtest::AsAccount(kTeacher, kTeacher), file, "Ира", "t", 0, dir.Path().string() + ".out"),
               &errors);
    EXPECT_EQ(status, 0) << printed << errors;
    EXPECT_EQ(printed, "1\n" + file.string()) << errors;
    EXPECT_EQ(errors, "");
    RowMap expected{{"Ира", Expected("i", 0, kRows)}};
    expected["Ира"].push_back("t=0");
    EXPECT_EQ(Rows(file), expected);
    EXPECT_EQ(wbtest::FilesIn(dir.Path()), std::vector<std::string>{"stats.xls"});
}

// An account that may read the file but not write it meets a save killed halfway: it reads the old content that
// the save kept, sets nothing aside, and its rows go beside; the teacher's next run puts the old content back.
TEST(Leftover, AnAccountThatMayOnlyReadTheFileReadsTheOldContent)
{
    if (::geteuid() != 0) GTEST_SKIP() << "three accounts need root";
    TempDir dir;
    fs::permissions(dir.Path(), fs::perms::all);
    const fs::path file = dir / "stats.xls";
    const std::string old = wbtest::MakeTeachersFile(file, kRows);
    ASSERT_TRUE(KilledWithALeftover(wbtest::kAsPupil, file, old));
    wbtest::CutHalfway(file, old.size());

    std::string errors;
    const auto [status, printed] =
        Finish(SpawnSaver(wbtest::AsAccount(4001, 4001), file, "Петя", "p", 0, dir.Path().string() + ".out"), &errors);
    EXPECT_EQ(status, 0) << printed << errors;
    EXPECT_EQ(printed, "1\n" + (dir / "stats (2).xls").string()) << errors;
    EXPECT_EQ(errors.find("damaged"), std::string::npos) << errors;
    EXPECT_EQ(SetAside(dir.Path()), std::vector<std::string>{});

    IMWorkbook teacher(Wide(file), L"Ира");
    EXPECT_TRUE(ReadFile(file) == old) << "the old content is back";
    EXPECT_EQ(wbtest::Leftovers(dir.Path()), std::vector<fs::path>{});
}

// A file with two names, in two folders: a save through one keeps one content under both, and after a save
// through one was killed halfway, a start through the other reads the old content and sets nothing aside.
TEST(Leftover, AFileOfTwoNamesKeepsOneContentUnderBoth)
{
    TempDir one;
    TempDir two;
    const fs::path first = one / "stats.xls";
    const fs::path second = two / "stats.xls";
    TeachersRows(first);
    fs::create_hard_link(first, second);
    {
        IMWorkbook pupil(Wide(second), L"Боря");
        AddRows(pupil, L"b", 0, 1);
        pupil.Save(L"");
    }
    EXPECT_EQ(Inode(first), Inode(second));
    EXPECT_EQ(Rows(first), (RowMap{{"Ира", Expected("i", 0, kRows)}, {"Боря", Expected("b", 0, 1)}}));

    const std::string old = ReadFile(first);
    ASSERT_TRUE(KilledWithALeftover({}, first, old));
    wbtest::CutHalfway(first, old.size());
    IMWorkbook start(Wide(second), L"Ира");
    EXPECT_EQ(SetAside(two.Path()), std::vector<std::string>{});
    EXPECT_TRUE(ReadFile(second) == old) << "the old content is back";
    EXPECT_EQ(Inode(first), Inode(second));
    EXPECT_EQ(wbtest::FilesIn(one.Path()), std::vector<std::string>{"stats.xls"});
}

// A save that names the file relative to its current folder leaves its leftover (it dies before it clears it) and
// the file cut: a start through the file's other name, in another folder, is led there by the file's pointer.
TEST(Leftover, APointerWrittenForASaveThroughARelativeNameLeadsToTheLeftover)
{
    TempDir one;
    TempDir two;
    const fs::path first = one / "stats.xls";
    const fs::path second = two / "stats.xls";
    const std::string old = TeachersRows(first);
    fs::create_hard_link(first, second);
    {
        const testing_support::CurrentFolder here(one.Path());
        const workbook::FileLock lock("stats.xls");
        const workbook::Leftover kept(lock.Descriptor(), "stats.xls", old, std::string(old.size(), ' '));
    }
    wbtest::CutHalfway(first, old.size());

    IMWorkbook start(Wide(second), L"Ира");
    EXPECT_TRUE(ReadFile(second) == old) << "the old content is back";
    EXPECT_EQ(SetAside(two.Path()), std::vector<std::string>{});
    EXPECT_EQ(wbtest::FilesIn(one.Path()), std::vector<std::string>{"stats.xls"});
}

// A leftover that holds nothing to put back (emptied, or cut short by a kill while it was written, before the file
// was touched) goes at the next lock, and the file stays as it is.
TEST(Leftover, OneWithNothingToPutBackGoesAtTheNextLock)
{
    for (const std::string& leftover : {std::string(), std::string(5000, 'x')}) {
        SCOPED_TRACE(leftover.size());
        TempDir dir;
        const fs::path file = dir / "stats.xls";
        IMWorkbook(Wide(file), L"Ира").Save(L"");
        const std::string content = ReadFile(file);
        wbtest::WriteFile(dir / ".~wb.stats.xls.old", leftover);
        { const workbook::FileLock lock(file.string()); }
        EXPECT_EQ(wbtest::FilesIn(dir.Path()), std::vector<std::string>{"stats.xls"});
        EXPECT_TRUE(ReadFile(file) == content);
    }
}

// The states a kill leaves an in-place save in, each made from the leftover of a real save killed as it wrote over
// the file: the next start keeps the new content once it is whole, puts the old back over the new content followed
// by the old tail that the cut had not reached, and takes a file emptied since for a new one.
TEST(Leftover, TheNextStartSettlesEachStateAKilledSaveLeaves)
{
    TempDir dir;
    TempDir other;
    const fs::path file = dir / "stats.xls";
    // Blank lines after the workbook, which a save drops: the new content is shorter than the old.
    const std::string old = TeachersRows(file) + std::string(64 * 1024, '\n');
    // A second name: a save of the test's own account goes into the file itself too.
    fs::create_hard_link(file, other / "stats.xls");
    // What the killed save writes: the same save, let finish.
    wbtest::WriteFile(file, old);
    const auto [status, printed] = Finish(SpawnSaver({}, file, "Аня", "a", 0, dir.Path().string() + ".out"));
    ASSERT_EQ(status, 0) << printed;
    const std::string written = ReadFile(file);
    ASSERT_LT(written.size(), old.size());
    ASSERT_TRUE(KilledWithALeftover({}, file, old));
    const fs::path leftover = wbtest::Leftovers(dir.Path()).front();
    const std::string kept = ReadFile(leftover);

    const auto teachers = [](std::vector<std::string> rows) {
        std::vector<std::string> all = Expected("i", 0, kRows);
        all.insert(all.end(), rows.begin(), rows.end());
        return all;
    };
    struct Case {
        const char* name;
        std::string file;   // as the kill, or the teacher after it, left it
        std::string after;  // once the next start settled it
        RowMap rows;        // after that start's save
    };
    const Case cases[] = {
        {"killed once the new content was whole, before its leftover went", written, written,
         {{"Ира", teachers({"t=0"})}, {"Аня", {"a=0"}}}},
        {"killed before the cut, the old tail after the new content", written + old.substr(written.size()), old,
         {{"Ира", teachers({"t=0"})}}},
        {"emptied in place by the teacher", "", "", {{"Ира", {"t=0"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wbtest::WriteFile(file, c.file);
        wbtest::WriteFile(leftover, kept);
        {
            IMWorkbook start(Wide(file), L"Ира");
            EXPECT_TRUE(ReadFile(file) == c.after);
            AddRows(start, L"t", 0, 1);
            start.Save(L"");
        }
        EXPECT_EQ(Rows(file), c.rows);
        EXPECT_EQ(wbtest::FilesIn(dir.Path()), std::vector<std::string>{"stats.xls"});
    }
}

// The teacher's own save goes into the file (it has a second name) and is killed halfway. The next run of a member
// of the file's group, or of an account that the file's ACL names, reads and puts back the old content that the
// teacher's save kept, and its rows go into the file.
TEST(Leftover, EveryAccountThatMayWriteTheFileReadsTheLeftoverOfTheOwnersKilledSave)
{
    if (::geteuid() != 0) GTEST_SKIP() << "three accounts need root";
    constexpr uid_t kTeacher = 4000;
    struct Case {
        const char* name;
        gid_t group;
        mode_t mode;
        const char* acl;
        std::vector<std::string> account;
    };
    const Case cases[] = {
        {"a member of the file's group, which the teacher is not in", wbtest::kClass, 0660, nullptr, wbtest::kAsPupil},
        {"an account that the file's ACL names", kTeacher, 0600, "u:4001:rw", wbtest::AsAccount(4001, 4001)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TempDir other;
        fs::permissions(dir.Path(), fs::perms::all);
        const fs::path file = dir / "stats.xls";
        const std::string old = wbtest::MakeTeachersFile(file, kRows);
        ASSERT_EQ(::chown(file.c_str(), kTeacher, c.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.acl != nullptr) {
            ASSERT_EQ(wbtest::Run({"setfacl", "-m", c.acl, file.string()}), 0);
        }
        fs::create_hard_link(file, other / "stats.xls");
        ASSERT_TRUE(KilledWithALeftover(wbtest::AsAccount(kTeacher, kTeacher), file, old));
        wbtest::CutHalfway(file, old.size());

        std::string errors;
        const auto [status, printed] =
            Finish(SpawnSaver(c.account, file, "Петя", "p", 0, dir.Path().string() + ".out"), &errors);
        EXPECT_EQ(status, 0) << printed << errors;
        EXPECT_EQ(printed, "1\n" + file.string()) << errors;
        EXPECT_EQ(Rows(file), (RowMap{{"Ира", Expected("i", 0, kRows)}, {"Петя", Expected("p", 0, 1)}}));
        EXPECT_EQ(wbtest::FilesIn(dir.Path()), std::vector<std::string>{"stats.xls"});
    }
}

// The teacher's save of a private file was killed; the teacher then deleted the file and made a new one for the
// class. The leftover, which the pupils may not read and which is older than the new file, is not the new file's: a
// pupil's save clears it away and goes into the file.
TEST(Leftover, AnUnreadableLeftoverOlderThanTheFileIsClearedAndTheSaveLands)
{
    if (::geteuid() != 0) GTEST_SKIP() << "two accounts and a file system of the test's own need root";
    constexpr uid_t kTeacher = 4000;
    wbtest::LoopFileSystem disk;  // which keeps the files' birth times
    ASSERT_TRUE(disk.Mounted()) << disk.Failure();
    const fs::path folder = disk.Root() / "class";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::all);
    const fs::path file = folder / "stats.xls";
    const std::string old = wbtest::MakeTeachersFile(file, kRows);
    ASSERT_EQ(::chown(file.c_str(), kTeacher, kTeacher), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    fs::create_hard_link(file, disk.Root() / "stats.xls");  // so that the teacher's save goes into the file
    ASSERT_TRUE(KilledWithALeftover(wbtest::AsAccount(kTeacher, kTeacher), file, old));

    TempDir elsewhere;
    IMWorkbook(Wide(elsewhere / "new.xls"), L"Ира").Save(L"");
    const std::string fresh = ReadFile(elsewhere / "new.xls");
    fs::remove(file);
    fs::remove(disk.Root() / "stats.xls");
    wbtest::WriteFile(file, fresh);
    ASSERT_EQ(::chown(file.c_str(), kTeacher, wbtest::kClass), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0660), 0);

    std::string errors;
    const auto [status, printed] =
        Finish(SpawnSaver(wbtest::kAsPupil, file, "Петя", "p", 0, folder.string() + ".out"), &errors);
    EXPECT_EQ(status, 0) << printed << errors;
    EXPECT_EQ(printed, "1\n" + file.string()) << errors;
    EXPECT_EQ(Rows(file), (RowMap{{"Ира", {}}, {"Петя", Expected("p", 0, 1)}}));
    EXPECT_EQ(wbtest::FilesIn(folder), std::vector<std::string>{"stats.xls"});
}

// After the pupil's save was killed, the teacher moves the file to another folder of the same disk, where it keeps
// its number. Its leftover can never be put back: the next save in the class folder, of another exercise's
// workbook, clears it away, and the moved file stays as it is.
TEST(Leftover, AnOrphanWhoseFileMovedToAnotherFolderOfTheDiskIsSwept)
{
    if (::geteuid() != 0) GTEST_SKIP() << "a second account needs root";
    TempDir disk;
    const fs::path folder = disk / "class";
    const fs::path archive = disk / "archive";
    fs::create_directory(folder);
    fs::create_directory(archive);
    fs::permissions(disk.Path(), fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(folder, fs::perms::all);
    const fs::path file = folder / "stats.xls";
    const std::string old = wbtest::MakeTeachersFile(file, kRows);
    ASSERT_TRUE(KilledWithALeftover(wbtest::kAsPupil, file, old));
    const ino_t number = Inode(file);
    fs::rename(file, archive / "stats.xls");
    const std::string moved = ReadFile(archive / "stats.xls");

    {
        IMWorkbook run(Wide(folder / "other.xls"), L"Ира");
        AddRows(run, L"t", 0, 1);
        run.Save(L"");
    }
    EXPECT_EQ(wbtest::FilesIn(folder), std::vector<std::string>{"other.xls"});
    EXPECT_EQ(Inode(archive / "stats.xls"), number);
    EXPECT_TRUE(ReadFile(archive / "stats.xls") == moved);
}

// On a stick whose file system numbers its files anew at every mount (exFAT, FAT), the pupil's save is killed
// halfway and the stick replugged: the next start still finds the old content that the save kept and puts it back,
// and the earlier pupils stay in the file.
TEST(Leftover, IsPutBackOnAStickThatNumbersItsFilesAnewAtEveryMount)
{
    if (const std::string missing = wbtest::ExfatStick::Missing(); !missing.empty()) GTEST_SKIP() << missing;
    wbtest::ExfatStick stick;
    ASSERT_TRUE(stick.Mounted()) << stick.Failure();
    const fs::path file = stick.Root() / "stats.xls";
    // Another exercise's file, made first, takes the first number; it is gone before the replug, so the statistics
    // file takes that number then, whatever looks the folder's files up first.
    wbtest::WriteFile(stick.Root() / "other.xls", "");
    const std::string old = TeachersRows(file);
    ASSERT_TRUE(KilledWithALeftover(wbtest::kAsPupil, file, old));
    wbtest::CutHalfway(file, old.size());
    const ino_t number = Inode(file);
    fs::remove(stick.Root() / "other.xls");

    ASSERT_TRUE(stick.Remount()) << stick.Failure();
    ASSERT_NE(Inode(file), number) << "the stick kept the file's number";
    {
        IMWorkbook start(Wide(file), L"Ира");
        EXPECT_TRUE(ReadFile(file) == old) << "the old content is back";
        EXPECT_EQ(SetAside(stick.Root()), std::vector<std::string>{});
        AddRows(start, L"t", 0, 1);
        start.Save(L"");
    }
    RowMap expected{{"Ира", Expected("i", 0, kRows)}};
    expected["Ира"].push_back("t=0");
    EXPECT_EQ(Rows(file), expected);
    EXPECT_EQ(wbtest::FilesIn(stick.Root()), std::vector<std::string>{"stats.xls"});
}
