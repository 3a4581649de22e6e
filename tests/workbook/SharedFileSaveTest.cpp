// Saving a statistics file that another account owns and shares (a class folder with the sticky bit, an ACL, a
// file server's lease): the save goes into the file itself and leaves its owner, mode and attributes as they were,
// and a save cut short by a kill or a full disk leaves the old content or the new whole, never a half-written file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <span>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "MachineLockFiles.h"
#include "SavingSupport.h"
#include "SharedFileSupport.h"
#include "WorkbookSupport.h"
#include "framework/workbook/safety/FileLock.h"
#include "framework/workbook/IMWorkbook.h"
#include "framework/workbook/safety/SaveReason.h"
#include "framework/workbook/safety/ReadExisting.h"
#include "platform/text/Utf8.h"
#include "support/ScopedState.h"
#include "support/Spawn.h"
#include "support/Waiting.h"

using wbtest::AddRows;
using wbtest::Expected;
using wbtest::Ended;
using wbtest::Finish;
using wbtest::Inode;
using wbtest::kAsPupil;
using wbtest::kClass;
using wbtest::MakeTeachersFile;
using wbtest::ReadFile;
using wbtest::Rows;
using wbtest::SpawnSaver;
using wbtest::TempDir;
using wbtest::Wide;
namespace fs = std::filesystem;

namespace {

// What others may do with a file: its owner, group, mode and extended attributes (its ACL among them).
struct Keeping {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    std::map<std::string, std::string> attributes;
    bool operator==(const Keeping&) const = default;
};

void PrintTo(const Keeping& k, std::ostream* out)
{
    *out << k.owner << ":" << k.group << " " << std::oct << k.mode << std::dec;
    for (const auto& [name, value] : k.attributes) *out << " " << name << "(" << value.size() << " bytes)";
}

Keeping KeepingOf(const fs::path& file)
{
    Keeping keeping;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return keeping;
    keeping = {info.st_uid, info.st_gid, info.st_mode, {}};
    std::string names(4096, '\0');
    const ssize_t size = ::listxattr(file.c_str(), names.data(), names.size());
    for (std::size_t at = 0; size > 0 && at < static_cast<std::size_t>(size);) {
        const char* name = names.c_str() + at;
        at += std::strlen(name) + 1;
        std::string value(4096, '\0');
        const ssize_t got = ::getxattr(file.c_str(), name, value.data(), value.size());
        value.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        keeping.attributes[name] = value;
    }
    return keeping;
}

// The numbers in each worksheet's rows, by a plain scan that a half-written file cannot confuse for a whole one.
std::map<std::string, std::vector<int>> Numbers(const std::string& xml)
{
    std::map<std::string, std::vector<int>> numbers;
    const std::string sheetMark = "<Worksheet ss:Name=\"";
    const std::string numberMark = "ss:Type=\"Number\">";
    std::vector<int>* sheet = nullptr;
    std::size_t nextSheet = xml.find(sheetMark);
    for (std::size_t at = 0; at < xml.size();) {
        const std::size_t nextNumber = xml.find(numberMark, at);
        if (nextSheet == std::string::npos && nextNumber == std::string::npos) break;
        if (nextSheet < nextNumber) {
            const std::size_t name = nextSheet + sheetMark.size();
            sheet = &numbers[xml.substr(name, xml.find('"', name) - name)];
            at = name;
            nextSheet = xml.find(sheetMark, at);
        } else {
            at = nextNumber + numberMark.size();
            if (sheet != nullptr) sheet->push_back(std::atoi(xml.c_str() + at));
        }
    }
    return numbers;
}

std::vector<int> Count(int to)
{
    std::vector<int> numbers;
    for (int i = 0; i < to; ++i) numbers.push_back(i);
    return numbers;
}

// A client holding a lease on the file (LeaseHolder.cpp), a write lease when it writes content back; its pid, once
// the lease is held (signals/ready is there) or the holder ended.
pid_t HoldLease(const fs::path& file, const fs::path& signals, const fs::path& content = {})
{
    std::vector<std::string> argv = {IM_WORKBOOK_LEASE_HOLDER, file.string(), (signals / "ready").string()};
    if (!content.empty()) argv.push_back(content.string());
    const pid_t holder = testing_support::Spawn(argv, {}, nullptr);
    EXPECT_GT(holder, 0);
    EXPECT_TRUE(testing_support::WaitUntil([&] { return fs::exists(signals / "ready") || Ended(holder); }));
    return holder;
}

// Waits for the holder to end; whether it was asked to give the lease back.
bool AskedBack(pid_t holder)
{
    int status = 0;
    return ::waitpid(holder, &status, 0) == holder && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A copy of the saver on a file system whose flock fails with that error (NoLocks.cpp), under the pupil's account
// or the test's, in a folder of its own (where a failed save's rows go).
wbtest::Saver SpawnWithoutLocks(const fs::path& dir, const fs::path& file, const std::string& pupil,
                                const std::string& tag, int seconds, bool asPupil, int error,
                                const fs::path& elsewhere)
{
    std::vector<std::string> argv = {"/usr/bin/env", "WORKBOOK_NO_LOCKS_IN=" + dir.string(),
                                     "WORKBOOK_NO_LOCKS_ERROR=" + std::to_string(error)};
    if (asPupil) argv.insert(argv.end(), kAsPupil.begin(), kAsPupil.end());
    argv.insert(argv.end(), {IM_WORKBOOK_SAVER_WITHOUT_LOCKS, file.string(), pupil, tag, std::to_string(seconds)});
    const fs::path output = dir.string() + "." + tag + ".out";
    return {wbtest::SpawnToFiles(argv, output, output.string() + ".err", elsewhere), output,
            output.string() + ".err"};
}

// Waits for the savers of the copies (pupil, tag), each of which must have saved into the file: how many saves
// each made, by tag; said, what each wrote to its standard error.
std::map<std::string, int> SavedIntoTheFile(const std::vector<wbtest::Saver>& savers,
                                            std::span<const std::pair<const char*, const char*>> copies,
                                            const fs::path& file, std::vector<std::string>& said)
{
    std::map<std::string, int> saved;
    for (std::size_t i = 0; i < savers.size(); ++i) {
        std::string errors;
        const auto [status, printed] = Finish(savers[i], &errors);
        said.push_back(errors);
        EXPECT_EQ(status, 0) << printed << errors;
        if (status != 0) continue;
        EXPECT_EQ(printed.substr(printed.find('\n') + 1), file.string()) << "into the file itself";
        saved[copies[i].second] = std::stoi(printed);
    }
    return saved;
}

// The teacher's file with one row, in a folder that every account may write, and a folder of the test's own
// beside it that every account may write too.
struct TeachersFolder {
    TeachersFolder()
    {
        fs::permissions(dir.Path(), fs::perms::all);
        fs::permissions(aside.Path(), fs::perms::all);
        MakeTeachersFile(file, 1);
    }
    TempDir dir;
    TempDir aside;
    fs::path file = dir / "stats.xls";
};

// The name of the machine's lock file for the file, where its folder gives no locks; gone again once learned.
fs::path MachineLockNameOf(const fs::path& file)
{
    const testing_support::ScopedEnv withoutLocks("WORKBOOK_NO_LOCKS_IN", file.parent_path().string());
    const workbook::FileLock lock(file.string());
    return wbtest::HeldMachineLockFile();
}

// Every worksheet's rows, for a message.
std::string AllRows(const std::map<std::string, std::vector<std::string>>& rows)
{
    std::string all;
    for (const auto& [sheet, list] : rows) {
        all += sheet + ":";
        for (const auto& row : list) all += " " + row;
        all += "\n";
    }
    return all;
}

// What stands at a name, as far as anyone could change it: kind, owner, mode, inode, and content or link target.
std::string Described(const fs::path& at)
{
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0) return "nothing";
    std::string what = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + " " +
                       std::to_string(info.st_ino) + " " + std::to_string(info.st_mtim.tv_nsec);
    if (S_ISLNK(info.st_mode)) return what + " -> " + fs::read_symlink(at).string();
    if (S_ISREG(info.st_mode)) return what + " " + ReadFile(at);
    return what;
}

// Something a test plants outside its own folder, removed at the end.
class Planted {
public:
    explicit Planted(fs::path at) : m_at(std::move(at)) {}
    ~Planted()
    {
        std::error_code ignored;
        fs::remove_all(m_at, ignored);
    }
    Planted(const Planted&) = delete;
    Planted& operator=(const Planted&) = delete;

private:
    fs::path m_at;
};

}  // namespace

// The pupil's account may write the teacher's file but not put another file in its place: its save rewrites the
// file itself. The teacher's own save, which may give a new file everything the old one had, still replaces it.
TEST(SharedFileSave, AnotherAccountsSaveGoesIntoTheFileWhichKeepsItsOwnerModeAndAttributes)
{
    if (::geteuid() != 0) GTEST_SKIP() << "a second account needs root";
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir, const fs::path& file)> share;
    };
    const Case cases[] = {
        {"a class folder with the sticky bit",
         [](const fs::path& dir, const fs::path&) {
             ASSERT_EQ(::chown(dir.c_str(), 0, kClass), 0);
             ASSERT_EQ(::chmod(dir.c_str(), 03775), 0);
         }},
        {"a file shared with the pupil through an ACL",
         [](const fs::path& dir, const fs::path& file) {
             fs::permissions(dir, fs::perms::all);
             ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
             ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
             ASSERT_EQ(wbtest::Run({"setfacl", "-m", "u:nobody:rw", file.string()}), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / "stats.xls";
        MakeTeachersFile(file, 3);
        c.share(dir.Path(), file);
        ASSERT_EQ(::setxattr(file.c_str(), "user.class", "4b", 2, 0), 0);
        const Keeping before = KeepingOf(file);

        const auto [status, printed] =
            Finish(SpawnSaver(kAsPupil, file, "Аня", "a", 0, dir.Path().string() + ".out"));
        EXPECT_EQ(status, 0) << printed;
        EXPECT_EQ(printed, "1\n" + file.string()) << "into the file itself, not beside it";
        EXPECT_EQ(KeepingOf(file), before);
        EXPECT_EQ(Rows(file), (std::map<std::string, std::vector<std::string>>{{"Ира", Expected("i", 0, 3)},
                                                                              {"Аня", Expected("a", 0, 1)}}));
        EXPECT_EQ(wbtest::FilesIn(dir.Path()), std::vector<std::string>{"stats.xls"}) << "nothing left beside it";

        const ino_t inode = Inode(file);
        IMWorkbook teacher(Wide(file), L"Ира");
        AddRows(teacher, L"i", 3, 4);
        teacher.Save(L"");
        EXPECT_NE(Inode(file), inode) << "the teacher's save replaces the file";
        EXPECT_EQ(KeepingOf(file), before);
        EXPECT_EQ(Rows(file).at("Ира"), Expected("i", 0, 4));
        EXPECT_EQ(wbtest::FilesIn(dir.Path()), std::vector<std::string>{"stats.xls"});
    }
}

// The pupil's save is killed as soon as it starts writing over the file. As a crash (of the machine, too) can leave
// it, the file is then cut short at a block: the next start still reads the old content or the new whole, never takes the
// file for damaged, and nothing stays beside it.
TEST(SharedFileSave, ASaveKilledWhileRewritingTheFileLeavesTheOldOrTheNewContentWhole)
{
    if (::geteuid() != 0) GTEST_SKIP() << "a second account needs root";
    constexpr int kRows = 20000;  // megabytes, so that the kill comes while the file is written
    TempDir dir;
    fs::permissions(dir.Path(), fs::perms::all);
    const auto file = dir / "stats.xls";
    const std::string old = MakeTeachersFile(file, kRows);
    bool cut = false;
    for (int attempt = 0; attempt < 10 && !cut; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        wbtest::WriteFile(file, old);
        wbtest::KillWhileRewriting(kAsPupil, file, "Аня");
        const auto leftovers = wbtest::Leftovers(dir.Path());
        if (!leftovers.empty() && fs::file_size(leftovers.front()) > 0) {
            wbtest::CutHalfway(file, old.size());
            cut = true;
        }

        IMWorkbook next(Wide(file), L"Ира");
        EXPECT_EQ(wbtest::FilesIn(dir.Path()), std::vector<std::string>{"stats.xls"})
            << "neither set aside as damaged nor anything left beside it";
        const std::string now = ReadFile(file);
        const auto numbers = Numbers(now);
        EXPECT_EQ(numbers.at("Ира"), Count(kRows));
        if (cut) {
            EXPECT_TRUE(now == old) << "the old content is back";
        } else if (now != old) {
            EXPECT_EQ(numbers.at("Аня"), Count(1)) << "the new content, whole";
        }
        next.Save(L"");
        EXPECT_EQ(Numbers(ReadFile(file)).at("Ира"), Count(kRows)) << "the start read the file whole";
    }
    EXPECT_TRUE(cut) << "no kill came while the file was written";
}

// The disk fills up while the pupil's save writes over the file (a file size limit between the old size and the
// new): the file keeps its old content, and the rows go beside it as from any save that fails.
TEST(SharedFileSave, AFullDiskWhileRewritingKeepsTheOldContentAndSendsTheRowsBeside)
{
    if (::geteuid() != 0) GTEST_SKIP() << "a second account needs root";
    TempDir dir;
    fs::permissions(dir.Path(), fs::perms::all);
    const auto file = dir / "stats.xls";
    const std::string old = MakeTeachersFile(file, 200);
    const Keeping before = KeepingOf(file);
    std::vector<std::string> prefix = {"/usr/bin/prlimit", "--fsize=" + std::to_string(old.size() + 64), "--"};
    prefix.insert(prefix.end(), kAsPupil.begin(), kAsPupil.end());

    std::string errors;
    const auto [status, printed] =
        Finish(SpawnSaver(prefix, file, "Аня", "a", 0, dir.Path().string() + ".out"), &errors);
    const auto beside = dir / "stats (2).xls";
    EXPECT_EQ(status, 0) << printed << errors;
    EXPECT_EQ(printed, "1\n" + beside.string());
    EXPECT_TRUE(ReadFile(file) == old) << "the old content stays";
    EXPECT_EQ(KeepingOf(file), before);
    EXPECT_EQ(Rows(beside).at("Аня"), Expected("a", 0, 1));
    EXPECT_EQ(wbtest::FilesIn(dir.Path()), (std::vector<std::string>{"stats (2).xls", "stats.xls"}))
        << "nothing left beside the file";
}

// A copy that reads the file (a start with a name, another save's merge) while the pupil's copy saves into it again
// and again reads each version whole.
TEST(SharedFileSave, AReaderNeverSeesAFileHalfRewritten)
{
    if (::geteuid() != 0) GTEST_SKIP() << "a second account needs root";
    constexpr int kRows = 5000;
    TempDir dir;
    fs::permissions(dir.Path(), fs::perms::all);
    const auto file = dir / "stats.xls";
    // The pupil's worksheet first: each save then moves all of the teacher's rows.
    IMWorkbook(Wide(file), L"Аня").Save(L"");
    MakeTeachersFile(file, kRows);
    const auto saver = SpawnSaver(kAsPupil, file, "Аня", "a", 3, dir.Path().string() + ".out");
    int versions = 0;
    int last = 0;
    while (!Ended(saver.pid)) {
        const auto began = std::chrono::steady_clock::now();
        const workbook::ExistingFile read = workbook::ReadExisting(file.string());
        const auto took = std::chrono::steady_clock::now() - began;
        ASSERT_EQ(read.state, workbook::ExistingFile::State::Read) << read.reason;
        const auto numbers = Numbers(read.bytes);
        ASSERT_EQ(numbers.at("Ира"), Count(kRows));
        const auto anya = numbers.find("Аня");
        const int saved = anya == numbers.end() ? 0 : static_cast<int>(anya->second.size());
        ASSERT_EQ(saved == 0 ? std::vector<int>{} : anya->second, Count(saved));
        ASSERT_NE(read.bytes.find("</Workbook>", read.bytes.size() - 16), std::string::npos);
        if (saved != last) ++versions;
        last = saved;
        // Room for the saver's lock between two reads, as long as a read took: on a busy machine reads without a
        // break would keep the saver from its turn.
        std::this_thread::sleep_for(std::max<std::chrono::steady_clock::duration>(took, std::chrono::milliseconds(1)));
    }
    const auto [status, printed] = Finish(saver);
    EXPECT_EQ(status, 0) << printed;
    EXPECT_GT(versions, 1) << "the reads saw the saves; the saver said " << printed;
    EXPECT_EQ(wbtest::FilesIn(dir.Path()), std::vector<std::string>{"stats.xls"});
}

// A reader holds a lease on the file (as a file server does for a client); the save waits for it to be let go and
// goes into the file itself. A wait that ends first ends the save, and the reason names the file server's lease,
// not another copy of the program.
TEST(SharedFileSave, ASaveWaitsForAReadersLeaseAndNamesItWhenItIsNotLetGoInTime)
{
    for (const bool inTime : {true, false}) {
        SCOPED_TRACE(inTime ? "let go within the wait" : "not let go within the wait");
        TempDir dir;
        TempDir signals;
        const auto file = dir / "stats.xls";
        IMWorkbook(Wide(file), L"Ира").Save(L"");
        const pid_t holder = HoldLease(file, signals.Path());
        ASSERT_TRUE(fs::exists(signals / "ready")) << "no lease";

        if (inTime) {
            IMWorkbook book(Wide(file), L"Аня");
            AddRows(book, L"a", 0, 1);
            book.Save(L"");
            EXPECT_TRUE(AskedBack(holder)) << "the lease was never asked back";
            EXPECT_EQ(WidenString(book), Wide(file));
            EXPECT_EQ(Rows(file).at("Аня"), Expected("a", 0, 1));
            EXPECT_EQ(wbtest::FilesIn(dir.Path()), std::vector<std::string>{"stats.xls"});
            continue;
        }
        std::string reason;
        std::wstring teachers;
        try {
            // Shorter than the holder takes to let go.
            const workbook::FileLock lock(file.string(), std::chrono::milliseconds(100));
        } catch (const std::system_error& e) {
            reason = e.what();
            teachers = workbook::TeacherReason(e);
        }
        EXPECT_TRUE(AskedBack(holder));
        EXPECT_NE(reason.find("a file server keeps a lease on it"), std::string::npos) << reason;
        EXPECT_EQ(platform::ToUtf8(teachers), "файл занят файловым сервером");
    }
}

// A client that changes the file holds a write lease on it (a file server's exclusive oplock or write delegation): a
// start waits for it to write back what it kept and let go, and reads that.
TEST(SharedFileSave, AStartWaitsForAWritersLeaseAndReadsWhatItWroteBack)
{
    TempDir dir;
    TempDir signals;
    const auto file = dir / "stats.xls";
    const auto written = signals / "written.xls";
    IMWorkbook teacher(Wide(file), L"Ира");
    AddRows(teacher, L"i", 0, 1);
    teacher.Save(L"");
    fs::copy_file(file, written);
    IMWorkbook client(Wide(written), L"Вера");
    AddRows(client, L"v", 0, 1);
    client.Save(L"");
    const pid_t holder = HoldLease(file, signals.Path(), written);
    ASSERT_TRUE(fs::exists(signals / "ready")) << "no lease";

    IMWorkbook book(Wide(file), L"Аня");
    AddRows(book, L"a", 0, 1);
    book.Save(L"");
    EXPECT_TRUE(AskedBack(holder)) << "the lease was never asked back";
    EXPECT_EQ(WidenString(book), Wide(file)) << "the start read the file";
    EXPECT_EQ(Rows(file), (std::map<std::string, std::vector<std::string>>{
                              {"Ира", Expected("i", 0, 1)}, {"Вера", Expected("v", 0, 1)}, {"Аня", Expected("a", 0, 1)}}));
}

// On a file system that gives no locks (an NFS mount whose lock service cannot be reached, whichever error its
// flock gives) copies on one machine, of one account or of two that share the file, still take turns, so none loses
// another's rows, and each says once that copies on other machines are not held off.
TEST(SharedFileSave, CopiesOnAFileSystemWithoutLocksTakeTurnsThroughTheMachinesOwnLock)
{
    struct Case {
        const char* name;
        int error;
        bool twoAccounts;
    };
    const Case cases[] = {
        {"ENOLCK, one account", ENOLCK, false}, {"ENOLCK, two accounts", ENOLCK, true},
        {"EOPNOTSUPP", EOPNOTSUPP, true},      {"ENOSYS", ENOSYS, true},
        {"EINVAL", EINVAL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.twoAccounts && ::geteuid() != 0) GTEST_SKIP() << "a second account needs root";
        TempDir dir;
        fs::permissions(dir.Path(), fs::perms::all);
        TempDir elsewhere;
        fs::permissions(elsewhere.Path(), fs::perms::all);
        const auto file = dir / "stats.xls";
        if (c.twoAccounts) MakeTeachersFile(file, 1);  // shared through its group
        const std::pair<const char*, const char*> copies[] = {{"Аня", "a"}, {"Боря", "b"}, {"Вика", "c"}, {"Гена", "d"}};
        std::vector<wbtest::Saver> savers;
        for (const auto& [pupil, tag] : copies) {
            const bool asPupil = c.twoAccounts && savers.size() % 2 == 1;
            savers.push_back(
                SpawnWithoutLocks(dir.Path(), file, pupil, tag, 2, asPupil, c.error, elsewhere.Path()));
        }
        const std::string notice = "copies on other machines are not held off";
        std::vector<std::string> said;
        std::map<std::string, int> saved = SavedIntoTheFile(savers, copies, file, said);
        for (const std::string& errors : said) {
            const auto once = errors.find(notice);
            EXPECT_NE(once, std::string::npos) << errors;
            EXPECT_EQ(errors.find(notice, once + 1), std::string::npos) << "said once: " << errors;
        }
        auto rows = Rows(file);
        for (const auto& [pupil, tag] : copies) {
            EXPECT_GT(saved[tag], 1) << tag;
            EXPECT_EQ(rows[pupil], Expected(tag, 0, saved[tag])) << "every row of " << tag << "; the file holds\n"
                                                                  << AllRows(rows);
        }
        if (c.twoAccounts) {
            EXPECT_EQ(rows["Ира"], Expected("i", 0, 1)) << AllRows(rows);
        }
        EXPECT_EQ(wbtest::FilesIn(dir.Path()), std::vector<std::string>{"stats.xls"});
    }
}

// Where the file system gives no locks, whatever an account that saves nothing leaves at the name of the machine's
// lock file is passed over: it stays as it was, and the copies of two accounts still take turns and land their
// saves in the file within the wait, leaving no lock file behind.
TEST(SharedFileSave, WhatAnotherAccountLeavesAtTheMachinesLockNameNeitherStopsNorSplitsTheSaves)
{
    if (::geteuid() != 0) GTEST_SKIP() << "a second account needs root";
    constexpr uid_t kStranger = 54321;
    const auto strangers = [](const fs::path& at) { ASSERT_EQ(::lchown(at.c_str(), kStranger, kStranger), 0); };
    struct Case {
        const char* name;
        std::function<void(const fs::path& at, const fs::path& dir)> plant;
    };
    const Case cases[] = {
        {"a private file", [&](const fs::path& at, const fs::path&) {
             wbtest::WriteFile(at, "mine");
             fs::permissions(at, fs::perms::owner_read | fs::perms::owner_write);
             strangers(at);
         }},
        {"a file every account seems to open, but whose ACL shuts the pupil out",
         [&](const fs::path& at, const fs::path&) {
             wbtest::WriteFile(at, "");
             ASSERT_EQ(wbtest::Run({"setfacl", "-m", "u:nobody:---,m::rw", at.string()}), 0);
             fs::permissions(at, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                     fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
             strangers(at);
         }},
        {"a lock file every account may open, made by an account that may only read the statistics file, which "
         "could remove it while a copy holds it",
         [&](const fs::path& at, const fs::path&) {
             wbtest::WriteFile(at, "");
             fs::permissions(at, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                     fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
             strangers(at);
         }},
        {"a named pipe", [&](const fs::path& at, const fs::path&) {
             ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0);
             strangers(at);
         }},
        {"a folder", [&](const fs::path& at, const fs::path&) {
             fs::create_directory(at);
             strangers(at);
         }},
        {"a link to a missing file", [&](const fs::path& at, const fs::path& dir) {
             fs::create_symlink(dir / "missing", at);
             strangers(at);
         }},
        {"a link to another file", [&](const fs::path& at, const fs::path& dir) {
             wbtest::WriteFile(dir / "other", "other's");
             fs::permissions(dir / "other", fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                                ~fs::perms::others_exec);
             strangers(dir / "other");
             fs::create_symlink(dir / "other", at);
             strangers(at);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TeachersFolder folders;
        const TempDir& dir = folders.dir;
        const TempDir& elsewhere = folders.aside;
        const fs::path& file = folders.file;
        const fs::path name = MachineLockNameOf(file);
        ASSERT_FALSE(name.empty());
        ASSERT_FALSE(fs::exists(fs::symlink_status(name))) << "the lock file went with its lock";
        const Planted planted(name);
        c.plant(name, dir.Path());
        const std::string before = Described(name);

        const auto began = std::chrono::steady_clock::now();
        const std::pair<const char*, const char*> copies[] = {{"Аня", "a"}, {"Боря", "b"}};
        std::vector<wbtest::Saver> savers;
        for (const auto& [pupil, tag] : copies) {
            savers.push_back(
                SpawnWithoutLocks(dir.Path(), file, pupil, tag, 1, !savers.empty(), ENOLCK, elsewhere.Path()));
        }
        std::vector<std::string> said;
        std::map<std::string, int> saved = SavedIntoTheFile(savers, copies, file, said);
        EXPECT_LT(std::chrono::steady_clock::now() - began, workbook::FileLock::kWait) << "the saves waited";
        auto rows = Rows(file);
        for (const auto& [pupil, tag] : copies) {
            EXPECT_EQ(rows[pupil], Expected(tag, 0, saved[tag])) << "every row of " << tag << "; the file holds\n"
                                                                  << AllRows(rows);
        }
        EXPECT_EQ(rows["Ира"], Expected("i", 0, 1));
        EXPECT_EQ(Described(name), before) << "what was planted is left as it was";
        std::vector<std::string> named;
        for (const auto& entry : fs::directory_iterator(name.parent_path())) {
            const std::string entryName = entry.path().filename().string();
            if (entryName.rfind(name.filename().string(), 0) == 0) named.push_back(entryName);
        }
        EXPECT_EQ(named, std::vector<std::string>{name.filename().string()}) << "no lock file left beside it";
    }
}

// Where the file system gives no locks, an account that may only read the file makes no lock file of its own for
// its start (the copies that write would pass one of its over): it reads the file at once, sends its rows beside
// it, and leaves the file and the lock's name as they were.
TEST(SharedFileSave, WithoutLocksAnAccountThatMayOnlyReadTheFileReadsItWithoutALockFileOfItsOwn)
{
    if (::geteuid() != 0) GTEST_SKIP() << "a second account needs root";
    constexpr uid_t kReader = 54321;
    const TeachersFolder folders;
    const fs::path& file = folders.file;
    const std::string before = ReadFile(file);
    const fs::path name = MachineLockNameOf(file);
    ASSERT_FALSE(name.empty());

    std::vector<std::string> argv = {"/usr/bin/env", "WORKBOOK_NO_LOCKS_IN=" + folders.dir.Path().string(),
                                     "WORKBOOK_NO_LOCKS_ERROR=" + std::to_string(ENOLCK)};
    const std::vector<std::string> asReader = wbtest::AsAccount(kReader, kReader);
    argv.insert(argv.end(), asReader.begin(), asReader.end());
    argv.insert(argv.end(), {IM_WORKBOOK_SAVER_WITHOUT_LOCKS, file.string(), "Петя", "p", "0"});
    const fs::path output = folders.dir.Path().string() + ".p.out";
    const wbtest::Saver reader{
        wbtest::SpawnToFiles(argv, output, output.string() + ".err", folders.aside.Path()), output,
        output.string() + ".err"};
    const bool ended = testing_support::WaitUntil([&] { return Ended(reader.pid); });
    if (!ended) ::kill(reader.pid, SIGKILL);
    std::string errors;
    const auto [status, printed] = Finish(reader, &errors);
    ASSERT_TRUE(ended) << "the reader's start never ended";
    EXPECT_EQ(status, 0) << printed << errors;
    EXPECT_TRUE(ReadFile(file) == before) << "the file is as it was";
    EXPECT_EQ(Rows(folders.dir / "stats (2).xls")["Петя"], Expected("p", 0, 1)) << errors;
    std::vector<std::string> named;
    for (const auto& entry : fs::directory_iterator(name.parent_path())) {
        const std::string entryName = entry.path().filename().string();
        if (entryName.rfind(name.filename().string(), 0) == 0) named.push_back(entryName);
    }
    EXPECT_EQ(named, std::vector<std::string>{}) << "no lock file left at the lock's name";
}

// Where the file system gives no locks and the machine's memory folder is full, the machine's lock goes to the
// disk, and once room is made in the memory while a copy holds the lock there, another copy still waits for that
// one: its row lands after what the holder wrote. No lock file is left in either folder.
TEST(SharedFileSave, WithoutLocksAFullMemoryFolderSendsTheMachinesLockToTheDisk)
{
    if (::geteuid() != 0) GTEST_SKIP() << "a memory folder of the test's own, to fill, needs root";
    const TeachersFolder folders;
    const TempDir& dir = folders.dir;
    const TempDir& signals = folders.aside;
    const fs::path& file = folders.file;
    const fs::path content = signals / "content.xls";
    fs::copy_file(file, content);
    {
        IMWorkbook other(Wide(content), L"Вера");
        AddRows(other, L"v", 0, 1);
        other.Save(L"");
    }
    const fs::path name = MachineLockNameOf(file);
    ASSERT_FALSE(name.empty());
    const fs::path onDisk = fs::path("/tmp") / name.filename();
    const auto quoted = [](const fs::path& path) { return "'" + path.string() + "'"; };
    // A memory folder with room for one lock file (two names while it is made), taken; the holder holds for two
    // seconds after the go, then writes the content into the file; the pupil's copy saves once there is room.
    std::string script = "mount -t tmpfs -o nr_inodes=3,size=64k none /dev/shm && : > /dev/shm/filler &&"
                         " ln /dev/shm/filler /dev/shm/filler2 || exit 3\n"
                         "export WORKBOOK_NO_LOCKS_IN=" + quoted(dir.Path()) + "\n" +
                         quoted(IM_WORKBOOK_LOCK_HOLDER_WITHOUT_LOCKS) + " " + quoted(file) + " " +
                         quoted(signals.Path()) + " 2 " + quoted(content) + " &\n"
                         "holder=$!\n"
                         "while [ ! -e " + quoted(signals / "room") + " ] && kill -0 $holder; do sleep 0.01; done\n";
    for (const std::string& arg : kAsPupil) script += "'" + arg + "' ";
    script += quoted(IM_WORKBOOK_SAVER_WITHOUT_LOCKS) + " " + quoted(file) + " 'Аня' a 0 > " +
              quoted(signals / "out") + " 2>&1\nwait\n";
    const pid_t all = testing_support::Spawn(
        {"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c", script}, {}, nullptr);
    ASSERT_GT(all, 0);
    ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(signals / "ready") || Ended(all); }));
    EXPECT_TRUE(fs::exists(onDisk)) << "the lock went to the disk";
    const fs::path memory = fs::path("/proc") / std::to_string(all) / "root/dev/shm";
    EXPECT_TRUE(fs::remove(memory / "filler") && fs::remove(memory / "filler2"));
    wbtest::WriteFile(signals / "room", "room");
    wbtest::WriteFile(signals / "go", "go");
    int status = 0;
    ASSERT_EQ(::waitpid(all, &status, 0), all);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << ReadFile(signals / "out");
    auto rows = Rows(file);
    EXPECT_EQ(rows, (std::map<std::string, std::vector<std::string>>{
                        {"Ира", Expected("i", 0, 1)}, {"Вера", Expected("v", 0, 1)}, {"Аня", Expected("a", 0, 1)}}))
        << "the file holds\n" << AllRows(rows) << ReadFile(signals / "out");
    EXPECT_FALSE(fs::exists(onDisk));
    EXPECT_FALSE(fs::exists(name));
}
