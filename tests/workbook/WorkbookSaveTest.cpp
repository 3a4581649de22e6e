// Saving a workbook among other copies of the program and onto whatever the target name holds: rows of every
// copy kept, a lock that is waited for only so long, links followed, and targets that no save may replace.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <cstring>
#include <functional>
#include <memory>
#include <spawn.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

#include "SavingSupport.h"
#include "SchoolYear.h"
#include "WorkbookSupport.h"
#include "framework/workbook/safety/FileLock.h"
#include "framework/workbook/IMWorkbook.h"
#include "framework/workbook/safety/SaveReason.h"
#include "platform/text/Utf8.h"
#include "support/CapturedStderr.h"
#include "support/ScopedState.h"
#include "support/Waiting.h"

extern char** environ;

using wbtest::AddRows;
using wbtest::Expected;
using wbtest::Finish;
using wbtest::Mode;
using wbtest::ReadFile;
using wbtest::Rows;
using wbtest::Saver;
using wbtest::SpawnSaver;
using wbtest::TempDir;
using wbtest::Wide;
namespace fs = std::filesystem;

namespace {

std::string ReasonOf(const std::function<void()>& save)
{
    try {
        save();
    } catch (const std::exception& e) {
        return platform::ToUtf8(workbook::TeacherReason(e));
    }
    return "saved";
}

}  // namespace

struct CopiesCase {
    const char* name;
    std::wstring first;   // the pupil of the copy that saves first
    std::wstring second;  // the pupil of the copy that saves second
};

void PrintTo(const CopiesCase& c, std::ostream* out) { *out << c.name; }

class TwoCopies : public testing::TestWithParam<CopiesCase> {};

TEST_P(TwoCopies, OnOneFileKeepEveryRowOfBoth)
{
    const CopiesCase& c = GetParam();
    TempDir dir;
    const auto file = dir / "stats.xls";
    IMWorkbook(Wide(file), L"Ира").Save(L"");  // a pupil of an earlier day

    // Both start before either saves, so each has read the file without the other's rows.
    IMWorkbook first(Wide(file), c.first);
    IMWorkbook second(Wide(file), c.second);
    AddRows(first, L"first", 0, 3);
    AddRows(second, L"second", 0, 2);
    first.Save(L"");
    second.Save(L"");
    // Later saves add only what came since.
    AddRows(first, L"first", 3, 4);
    first.Save(L"");
    AddRows(second, L"second", 2, 3);
    second.Save(L"");
    second.Save(L"");

    auto rows = Rows(file);
    EXPECT_EQ(rows.size(), c.first == c.second ? 2u : 3u);
    EXPECT_TRUE(rows.at("Ира").empty());
    const std::string firstSheet = platform::ToUtf8(c.first);
    const std::string secondSheet = platform::ToUtf8(c.second);
    std::vector<std::string> firstRows;
    std::vector<std::string> secondRows;
    for (const auto& row : rows.at(firstSheet)) {
        if (row.rfind("first=", 0) == 0) firstRows.push_back(row);
    }
    for (const auto& row : rows.at(secondSheet)) {
        if (row.rfind("second=", 0) == 0) secondRows.push_back(row);
    }
    EXPECT_EQ(firstRows, Expected("first", 0, 4));
    EXPECT_EQ(secondRows, Expected("second", 0, 3));
    if (c.first == c.second) {
        EXPECT_EQ(rows.at(firstSheet).size(), 7u);
    }
    EXPECT_EQ(wbtest::FilesIn(dir.Path()), std::vector<std::string>{"stats.xls"}) << "no lock or temporary file stays";
}

INSTANTIATE_TEST_SUITE_P(Workbook, TwoCopies,
                         testing::Values(CopiesCase{"AnyaClosesFirst", L"Аня", L"Боря"},
                                         CopiesCase{"BoryaClosesFirst", L"Боря", L"Аня"},
                                         CopiesCase{"OnePupilInBoth", L"Аня", L"Аня"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorkbookSave, SaveAsWritesTheOwnFileAsItIsNowWithThisRunsRows)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    const auto copy = dir / "copy.xls";
    IMWorkbook anya(Wide(file), L"Аня");
    IMWorkbook borya(Wide(file), L"Боря");
    AddRows(anya, L"a", 0, 2);
    anya.Save(L"");
    AddRows(borya, L"b", 0, 1);
    borya.Save(Wide(copy));
    EXPECT_EQ(Rows(copy), (std::map<std::string, std::vector<std::string>>{{"Аня", Expected("a", 0, 2)},
                                                                          {"Боря", Expected("b", 0, 1)}}));
    EXPECT_EQ(Rows(file).count("Боря"), 0u) << "Save As leaves the own file alone";
    borya.Save(L"");
    EXPECT_EQ(Rows(file), Rows(copy)) << "and its rows are still saved there at the close";
}

TEST(WorkbookSave, FourCopiesSavingAtOnceLoseNoRow)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    const std::pair<const char*, const char*> copies[] = {{"Аня", "s0"}, {"Аня", "s1"}, {"Боря", "s2"}, {"Вика", "s3"}};
    std::vector<Saver> savers;
    for (const auto& [pupil, tag] : copies) {
        savers.push_back(SpawnSaver({}, file, pupil, tag, 3, dir.Path().string() + "/../" +
                                                                  dir.Path().filename().string() + "-" + tag));
    }
    std::map<std::string, int> saved;
    for (std::size_t i = 0; i < savers.size(); ++i) {
        const auto [status, printed] = Finish(savers[i]);
        ASSERT_EQ(status, 0) << printed;
        saved[copies[i].second] = std::stoi(printed);
        EXPECT_GT(saved[copies[i].second], 1);
    }
    const auto rows = Rows(file);
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& [pupil, tag] : copies) {
        std::vector<std::string> own;
        for (const auto& row : rows.at(pupil)) {
            if (row.rfind(std::string(tag) + "=", 0) == 0) own.push_back(row);
        }
        EXPECT_EQ(own, Expected(tag, 0, saved[tag])) << tag;
    }
    EXPECT_EQ(wbtest::FilesIn(dir.Path()), std::vector<std::string>{"stats.xls"});
}

TEST(WorkbookSave, ALockHeldTooLongSendsTheRowsBesideWhereLaterSavesFollowThem)
{
    TempDir dir;
    fs::create_directory(dir / "here");
    const testing_support::WorkingFolder here(dir / "here");
    const auto file = dir / "stats.xls";
    const auto beside = dir / "stats (2).xls";
    IMWorkbook book(Wide(file), L"Аня");
    AddRows(book, L"a", 0, 1);
    book.Save(L"");
    const std::string before = ReadFile(file);
    AddRows(book, L"a", 1, 2);
    {
        const workbook::FileLock held(file.string());
        book.Save(L"");
    }
    EXPECT_EQ(ReadFile(file), before) << "the locked file is not touched";
    EXPECT_EQ(Rows(beside).at("Аня"), Expected("a", 1, 2));
    EXPECT_EQ(WidenString(book), Wide(beside));
    AddRows(book, L"a", 2, 3);
    book.Save(L"");
    EXPECT_EQ(Rows(beside).at("Аня"), Expected("a", 1, 3));
    EXPECT_EQ(ReadFile(file), before);
}

TEST(WorkbookSave, NamesOfEveryLegalLengthAreSaved)
{
    // Rows that found no name beside would go to the current folder.
    TempDir elsewhere;
    fs::create_directory(elsewhere / "here");
    const testing_support::WorkingFolder here(elsewhere / "here");
    for (const char* letter : {"ж", "x"}) {
        for (const std::size_t bytes : {244u, 250u, 251u, 254u, 255u}) {
            SCOPED_TRACE(std::string(letter) + " " + std::to_string(bytes));
            TempDir dir;
            std::string name;
            while (name.size() + std::strlen(letter) <= bytes - 4) name += letter;
            while (name.size() < bytes - 4) name += "x";
            name += ".xls";
            ASSERT_EQ(name.size(), bytes);
            IMWorkbook book(Wide(dir / name), L"Аня");
            AddRows(book, L"a", 0, 1);
            book.Save(L"");
            const auto copy = dir / ("zz" + name.substr(2));
            book.Save(Wide(copy));
            AddRows(book, L"a", 1, 2);
            book.Save(L"");
            EXPECT_EQ(Rows(dir / name).at("Аня"), Expected("a", 0, 2));
            EXPECT_EQ(Rows(copy).at("Аня"), Expected("a", 0, 1));
            EXPECT_EQ(wbtest::FilesIn(dir.Path()).size(), 2u);

            // The name beside it, where rows go that the file cannot take, is a legal name too.
            fs::permissions(dir / name, fs::perms::owner_read);
            AddRows(book, L"a", 2, 3);
            book.Save(L"");
            const fs::path beside = platform::ToUtf8(WidenString(book));
            EXPECT_NE(beside, dir / name);
            EXPECT_EQ(beside.parent_path(), dir.Path());
            EXPECT_LE(beside.filename().string().size(), 255u);
            EXPECT_EQ(Rows(beside).at("Аня"), Expected("a", 2, 3));
            EXPECT_EQ(Rows(dir / name).at("Аня"), Expected("a", 0, 2));
        }
    }
}

// Typed names that lead to the statistics file itself: its rows end there once, and a hard link, which the save
// makes a name of its own, gets the same rows.
TEST(WorkbookSave, SaveAsOntoTheOwnFileUnderAnotherNameKeepsItsRowsThereOnce)
{
    struct Case {
        const char* name;
        bool savedBefore;       // the statistics file is on the disk when Save As runs
        const char* typed;      // relative to the folder
        bool link;              // typed is made as a hard link of the statistics file
    };
    const Case cases[] = {
        {"a hard link", true, "link.xls", true},
        {"a dot in the folder, before the file exists", false, "./stats.xls", false},
        {"through a child folder and back, before the file exists", false, "sub/../stats.xls", false},
        {"a dot in the folder, the file existing", true, "./stats.xls", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directory(dir / "sub");
        const auto own = dir / "stats.xls";
        const fs::path typed = dir.Path().string() + "/" + c.typed;
        IMWorkbook book(Wide(own), L"Аня");
        AddRows(book, L"a", 0, 1);
        if (c.savedBefore) book.Save(L"");
        AddRows(book, L"a", 1, 3);
        if (c.link) fs::create_hard_link(own, typed);
        book.Save(Wide(typed));
        book.Save(L"");  // the close
        EXPECT_EQ(Rows(own).at("Аня"), Expected("a", 0, 3));
        EXPECT_EQ(Rows(typed).at("Аня"), Expected("a", 0, 3));
    }
}

TEST(WorkbookSave, ALinkStaysAndTheFileItLeadsToIsReplaced)
{
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& dir)> link;  // makes the link, returns the file it ends at
    };
    const Case cases[] = {
        {"relative, to another folder",
         [](const fs::path& dir) {
             fs::create_directory(dir / "real");
             fs::create_symlink("real/stats.xls", dir / "stats.xls");
             return dir / "real" / "stats.xls";
         }},
        {"absolute, through a second link",
         [](const fs::path& dir) {
             fs::create_directory(dir / "real");
             fs::create_symlink(dir / "real" / "stats.xls", dir / "middle.xls");
             fs::create_symlink("middle.xls", dir / "stats.xls");
             return dir / "real" / "stats.xls";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path end = c.link(dir.Path());
        const auto links = wbtest::FilesIn(dir.Path());
        {
            IMWorkbook book(Wide(dir / "stats.xls"), L"Аня");
            AddRows(book, L"a", 0, 1);
            book.Save(L"");  // the link leads nowhere yet
        }
        IMWorkbook book(Wide(dir / "stats.xls"), L"Аня");
        AddRows(book, L"a", 1, 2);
        book.Save(L"");
        EXPECT_TRUE(fs::is_symlink(dir / "stats.xls"));
        EXPECT_EQ(wbtest::FilesIn(dir.Path()), links);
        EXPECT_EQ(wbtest::FilesIn(end.parent_path()), std::vector<std::string>{"stats.xls"});
        EXPECT_TRUE(S_ISREG(Mode(end)));
        EXPECT_EQ(Rows(end).at("Аня"), Expected("a", 0, 2));
    }
}

TEST(WorkbookSave, TargetsThatNoSaveMayReplaceAreRefusedBeforeAnythingIsWritten)
{
    TempDir dir;
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0666), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (dir / "socket").c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    wbtest::WriteFile(dir / "read-only.xls", "kept");
    fs::permissions(dir / "read-only.xls", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // A regression must never cost the machine its /dev/null: root, who could replace it, gets a node of its own.
    const std::string device = ::geteuid() == 0 ? (dir / "null").string() : "/dev/null";
    if (::geteuid() == 0) {
        ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    }
    fs::create_symlink(device, dir / "link-to-null");

    struct Case {
        std::string target;
        const char* reason;
    };
    const Case cases[] = {
        {device, "это устройство, а не файл"},
        {(dir / "link-to-null").string(), "это устройство, а не файл"},
        {(dir / "pipe").string(), "это канал, а не файл"},
        {(dir / "socket").string(), "это сокет, а не файл"},
        {(dir / "folder").string(), "это имя занято папкой"},
        {(dir / "folder").string() + "/", "это имя занято папкой"},
        {(dir / ".").string(), "это имя занято папкой"},
        {"/proc/version", "нет доступа"},
        {(dir / "read-only.xls").string(), "нет доступа"},
        {(dir / "missing" / "x.xls").string(), "нет такой папки"},
        {(dir / "read-only.xls").string() + "/x.xls", "нет такой папки"},
    };
    const auto own = dir / "folder" / "stats.xls";
    IMWorkbook book(Wide(own), L"Аня");
    AddRows(book, L"a", 0, 1);
    const auto before = wbtest::FilesIn(dir.Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(ReasonOf([&] { book.Save(platform::FromUtf8(c.target)); }), c.reason);
        EXPECT_EQ(wbtest::FilesIn(dir.Path()), before);
        EXPECT_TRUE(wbtest::FilesIn(dir / "folder").empty());
    }
    EXPECT_TRUE(S_ISCHR(Mode(device)));
    EXPECT_TRUE(S_ISFIFO(Mode(dir / "pipe")));
    EXPECT_EQ(ReadFile(dir / "read-only.xls"), "kept");
    ::close(sock);

    // The own file made read-only is refused the same way, and saved once its owner allows it again.
    book.Save(L"");
    fs::permissions(own, fs::perms::owner_read);
    const std::string saved = ReadFile(own);
    AddRows(book, L"a", 1, 2);
    EXPECT_EQ(ReasonOf([&] { book.Save(Wide(own)); }), "нет доступа");
    EXPECT_EQ(ReadFile(own), saved);
    fs::permissions(own, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    book.Save(L"");
    EXPECT_EQ(Mode(own) & 07777, 0640u) << "a replaced file keeps its mode";
    EXPECT_EQ(Rows(own).at("Аня"), Expected("a", 0, 2));
}

TEST(WorkbookSave, AnUnprivilegedUsersReadOnlyFileIsLeftAsItIsAndAWritableOneKeepsItsMode)
{
    // Run as nobody, where the permission checks are the system's own.
    std::vector<std::string> prefix;
    if (::geteuid() == 0) prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    TempDir dir;
    fs::permissions(dir.Path(), fs::perms::all);
    const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
    const gid_t group = ::geteuid() == 0 ? 65534 : ::getegid();
    struct Case {
        const char* name;
        fs::perms mode;
        const char* savedTo;  // the file that takes the row
    };
    const Case cases[] = {
        {"read-only.xls", fs::perms::owner_read | fs::perms::group_read, "read-only (2).xls"},
        {"group-readable.xls", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
         "group-readable.xls"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / c.name;
        IMWorkbook(Wide(file), L"Ира").Save(L"");
        const std::string before = ReadFile(file);
        ASSERT_EQ(::chown(file.c_str(), user, group), 0);
        fs::permissions(file, c.mode);
        const auto [status, printed] = Finish(SpawnSaver(prefix, file, "Аня", "a", 0, dir.Path().string() + ".out"));
        const auto savedTo = dir / c.savedTo;
        EXPECT_EQ(status, 0) << printed;
        EXPECT_EQ(printed, "1\n" + savedTo.string());
        EXPECT_EQ(static_cast<fs::perms>(Mode(file) & 07777), c.mode);
        if (savedTo != file) {
            EXPECT_EQ(ReadFile(file), before);
        }
        EXPECT_EQ(Rows(savedTo).at("Аня"), Expected("a", 0, 1));
        for (const auto& name : wbtest::FilesIn(dir.Path())) EXPECT_NE(name[0], '.') << "left: " << name;
    }
}

// The file changes while a copy of the program runs as an ordinary user, who cannot override permissions as root
// can; its close save then sends the run's rows beside the file or to the current folder, and says where.
TEST(WorkbookSave, ACloseSaveThatCannotBeDoneSendsTheRowsBesideOrHereAndSaysWhere)
{
    std::vector<std::string> prefix;
    if (::geteuid() == 0) prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
    const gid_t group = ::geteuid() == 0 ? 65534 : ::getegid();
    enum class Goes { Beside, Here };
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> during;
        Goes goes;
        bool earlierBeside;  // a file beside holds rows of an earlier such run, which it keeps
    };
    const Case cases[] = {
        {"the file made read-only", [](const fs::path& dir) { fs::permissions(dir / "real" / "stats.xls", fs::perms::owner_read); },
         Goes::Beside, true},
        {"the file no longer readable",
         [](const fs::path& dir) { fs::permissions(dir / "real" / "stats.xls", fs::perms::owner_write); }, Goes::Beside,
         false},
        {"its folder made read-only",
         [](const fs::path& dir) {
             fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                      fs::perms::others_exec | fs::perms::group_read | fs::perms::group_exec);
             fs::permissions(dir / "real", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                               fs::perms::others_exec);
         },
         Goes::Here, false},
        {"its link leading into a folder that is gone", [](const fs::path& dir) { fs::remove_all(dir / "real"); },
         Goes::Beside, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TempDir here;
        TempDir signals;
        for (const TempDir* folder : {&dir, &here, &signals}) fs::permissions(folder->Path(), fs::perms::all);
        fs::create_directory(dir / "real");
        fs::permissions(dir / "real", fs::perms::all);
        const auto own = dir / "stats.xls";
        fs::create_symlink("real/stats.xls", own);
        const auto end = dir / "real" / "stats.xls";
        IMWorkbook(Wide(own), L"Ира").Save(L"");
        const auto beside = dir / "stats (2).xls";
        if (c.earlierBeside) {
            IMWorkbook earlier(Wide(beside), L"Боря");
            AddRows(earlier, L"b", 0, 1);
            earlier.Save(L"");
            ASSERT_EQ(::chown(beside.c_str(), user, group), 0);
        }
        ASSERT_EQ(::chown(end.c_str(), user, group), 0);
        const std::string before = ReadFile(end);

        const Saver saver = SpawnSaver(prefix, own, "Аня", "a", 0, signals / "out", here.Path(), signals.Path());
        ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(signals / "ready"); })) << "the saver opened";
        c.during(dir.Path());
        wbtest::WriteFile(signals / "go", "go");
        std::string errors;
        const auto [status, printed] = Finish(saver, &errors);
        if (fs::exists(dir / "real")) fs::permissions(dir / "real", fs::perms::all);
        fs::permissions(dir.Path(), fs::perms::all);

        const fs::path savedTo = c.goes == Goes::Beside ? beside : here / "stats.xls";
        EXPECT_EQ(status, 0) << printed << errors;
        EXPECT_EQ(printed, "1\n" + savedTo.string());
        EXPECT_EQ(Rows(savedTo).at("Аня"), Expected("a", 0, 1));
        if (c.earlierBeside) {
            EXPECT_EQ(Rows(savedTo).at("Боря"), Expected("b", 0, 1));
        }
        if (fs::exists(end)) {
            // Readable again for the check: only root reads a file whose mode forbids it.
            fs::permissions(end, fs::perms::owner_read, fs::perm_options::add);
            EXPECT_EQ(ReadFile(end), before) << "the file in the way is untouched";
        }
        EXPECT_NE(errors.find("this run's rows were saved to \"" + savedTo.string() + "\""), std::string::npos)
            << errors;
        EXPECT_NE(errors.find(own.string()), std::string::npos) << "the file that failed, with its folder: " << errors;
    }
}

namespace {

// Sees, through inotify, a file opened.
class OpenWatch {
public:
    explicit OpenWatch(const fs::path& file) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0) ::inotify_add_watch(m_fd, file.c_str(), IN_OPEN);
    }
    ~OpenWatch()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool Opened()
    {
        alignas(inotify_event) char buffer[4096];
        while (::read(m_fd, buffer, sizeof buffer) > 0) m_opened = true;
        return m_opened;
    }

private:
    int m_fd;
    bool m_opened = false;
};

}  // namespace

// A teacher's account and a pupil's account share one statistics file through their group. The teacher's saves run
// under umask 077, and an earlier version left its lock file private beside the file: the pupil's save still waits
// for the teacher's and then goes into the file itself.
TEST(WorkbookSave, TwoAccountsSharingAGroupWritableFileTakeTurns)
{
    if (::geteuid() != 0) GTEST_SKIP() << "a second account needs root";
    const std::vector<std::string> prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                             "--"};
    TempDir dir;
    ASSERT_EQ(::chown(dir.Path().c_str(), 0, 65534), 0);
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_all);
    const auto file = dir / "stats.xls";
    const mode_t umaskBefore = ::umask(077);
    {
        IMWorkbook first(Wide(file), L"Ира");
        AddRows(first, L"i", 0, 1);
        first.Save(L"");
    }
    ASSERT_EQ(::chown(file.c_str(), 0, 65534), 0);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write);
    wbtest::WriteFile(dir / ".stats.xls.lock", "");
    fs::permissions(dir / ".stats.xls.lock", fs::perms::owner_read | fs::perms::owner_write);

    IMWorkbook teacher(Wide(file), L"Ира");
    AddRows(teacher, L"i", 1, 2);
    TempDir signals;
    fs::permissions(signals.Path(), fs::perms::all);
    const Saver saver = SpawnSaver(prefix, file, "Аня", "a", 0, dir.Path().string() + ".out", {}, signals.Path());
    ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(signals / "ready"); })) << "the saver opened";
    {
        const workbook::FileLock teachersSave(file.string());
        OpenWatch watch(file);
        wbtest::WriteFile(signals / "go", "go");
        // Released only once the pupil's save opened the file, so that the save finds it held.
        EXPECT_TRUE(testing_support::WaitUntil([&] {
            siginfo_t ended{};
            return watch.Opened() ||
                   (::waitid(P_PID, saver.pid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == saver.pid);
        }));
        EXPECT_TRUE(watch.Opened()) << "the pupil's save ended without waiting";
    }
    std::string errors;
    const auto [status, printed] = Finish(saver, &errors);
    teacher.Save(L"");
    ::umask(umaskBefore);

    EXPECT_EQ(status, 0) << printed << errors;
    EXPECT_EQ(printed, "1\n" + file.string());
    const auto rows = Rows(file);
    EXPECT_EQ(rows.at("Ира"), Expected("i", 0, 2));
    EXPECT_EQ(rows.at("Аня"), Expected("a", 0, 1));
    EXPECT_EQ(Mode(file) & 07777, 0660u);
    struct stat owner {};
    ASSERT_EQ(::stat(file.c_str(), &owner), 0);
    EXPECT_EQ(owner.st_uid, 0u) << "the teacher's file stays the teacher's";
    EXPECT_FALSE(fs::exists(dir / "stats (2).xls"));
}

// A workbook opened by a name in the current folder keeps its full path, so that every message says which folder,
// and a later change of the current folder does not move it.
TEST(WorkbookSave, ANameInTheCurrentFolderIsToldAndSavedWithItsFolder)
{
    TempDir dir;
    fs::create_directory(dir / "classroom");
    const testing_support::WorkingFolder inClassroom(dir / "classroom");
    IMWorkbook book(L"stats.xls", L"Аня");
    const fs::path own = dir / "classroom" / "stats.xls";
    EXPECT_EQ(WidenString(book), Wide(own));
    AddRows(book, L"a", 0, 1);
    fs::create_directory(own);  // in the way of the save
    fs::create_directory(dir / "elsewhere");
    fs::current_path(dir / "elsewhere");
    const testing_support::CapturedStderr terminal;
    book.Save(L"");
    const std::string said = terminal.Text();
    EXPECT_NE(said.find("\"" + own.string() + "\""), std::string::npos) << said;
    EXPECT_NE(said.find("\"" + (dir / "classroom" / "stats (2).xls").string() + "\""), std::string::npos) << said;
    EXPECT_EQ(Rows(dir / "classroom" / "stats (2).xls").at("Аня"), Expected("a", 0, 1));
    EXPECT_TRUE(wbtest::FilesIn(dir / "elsewhere").empty());
    fs::current_path(dir / "classroom");
}

TEST(WorkbookSave, ReasonsOutsideTheTableAreQuotedAfterARussianWord)
{
    EXPECT_EQ(platform::ToUtf8(workbook::TeacherReason(std::system_error(EXDEV, std::generic_category(), "x"))),
              "ошибка системы (Invalid cross-device link)");
    EXPECT_EQ(platform::ToUtf8(workbook::TeacherReason(std::system_error(EBUSY, std::generic_category(), "x"))),
              "имя занято системой");
    EXPECT_EQ(platform::ToUtf8(workbook::TeacherReason(std::runtime_error("Cannot save \"a\": no memory"))),
              "ошибка (no memory)");
}

// A class closing at one moment on a school year's file: each save takes a while, so the last copies wait far longer
// than one save may, yet every run lands in the file itself while the others' saves keep changing it.
TEST(WorkbookSave, ManyCopiesClosingAtOnceOnABigFileAllLandInTheFile)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    wbtest::WriteFile(file, wbtest::SchoolYear(dir.Path(), 300, [](const std::wstring& path, const std::wstring& pupil) {
                          return std::make_unique<IMWorkbook>(path, pupil);
                      }));
    constexpr int kCopies = 40;
    std::vector<Saver> savers;
    std::vector<fs::path> signals;
    for (int c = 0; c < kCopies; ++c) {
        signals.push_back(dir / ("signals" + std::to_string(c)));
        fs::create_directory(signals.back());
        savers.push_back(SpawnSaver({}, file, "copy " + std::to_string(c), "c", 0, signals.back() / "out", {},
                                    signals.back()));
    }
    for (const fs::path& s : signals) {
        ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(s / "ready"); })) << s;
    }
    for (const fs::path& s : signals) wbtest::WriteFile(s / "go", "go");
    for (int c = 0; c < kCopies; ++c) {
        const auto [status, printed] = Finish(savers[static_cast<std::size_t>(c)]);
        EXPECT_EQ(status, 0) << printed;
        EXPECT_EQ(printed, "1\n" + file.string()) << "copy " << c;
    }
    std::map<std::string, std::size_t> rows;  // of each worksheet
    for (const auto& sheet : wbtest::ReadSheets(ReadFile(file))) rows[sheet.name] += sheet.rows.size();
    EXPECT_EQ(rows.size(), 300u + kCopies);
    EXPECT_EQ(rows["Ученик 299"], 70u);
    for (int c = 0; c < kCopies; ++c) EXPECT_EQ(rows["copy " + std::to_string(c)], 1u) << c;
    for (const fs::path& s : signals) fs::remove_all(s);
    EXPECT_EQ(wbtest::FilesIn(dir.Path()), std::vector<std::string>{"stats.xls"});
}
