// Saving a workbook among other copies of the program and onto whatever the target name holds: rows of every
// copy kept, a lock that is waited for only so long, links followed, and targets that no save may replace.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

#include "WorkbookSupport.h"
#include "framework/workbook/FileLock.h"
#include "framework/workbook/IMWorkbook.h"
#include "framework/workbook/SaveReason.h"
#include "platform/text/Utf8.h"

extern char** environ;

using wbtest::ReadFile;
using wbtest::TempDir;
using wbtest::Wide;
namespace fs = std::filesystem;

namespace {

// Each worksheet's name with the first cells of its rows, "caption=value".
std::map<std::string, std::vector<std::string>> Rows(const fs::path& file)
{
    std::map<std::string, std::vector<std::string>> rows;
    for (const auto& sheet : wbtest::ReadSheets(ReadFile(file))) {
        auto& list = rows[sheet.name];
        for (const auto& row : sheet.rows) list.push_back(row.at(0).second + "=" + row.at(1).second);
    }
    return rows;
}

void AddRows(IMWorkbook& book, const std::wstring& caption, int from, int to)
{
    for (int i = from; i < to; ++i) book.AddRow(caption, std::to_wstring(i), L"Number");
}

std::vector<std::string> Expected(const std::string& caption, int from, int to)
{
    std::vector<std::string> rows;
    for (int i = from; i < to; ++i) rows.push_back(caption + "=" + std::to_string(i));
    return rows;
}

mode_t Mode(const fs::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// A saver process: its pid and the file its standard output goes to.
struct Saver {
    pid_t pid = -1;
    fs::path output;
};

Saver SpawnSaver(const std::vector<std::string>& prefix, const fs::path& file, const std::string& pupil,
                 const std::string& tag, int seconds, const fs::path& output)
{
    std::vector<std::string> argv = prefix;
    argv.insert(argv.end(), {IM_WORKBOOK_SAVER, file.string(), pupil, tag, std::to_string(seconds)});
    std::vector<char*> args;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Saver saver{-1, output};
    if (::posix_spawn(&saver.pid, args[0], &actions, nullptr, args.data(), environ) != 0) saver.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return saver;
}

// Waits for the saver to end; its exit status (-1 when it did not exit) and what it printed.
std::pair<int, std::string> Finish(const Saver& saver)
{
    int status = 0;
    if (saver.pid < 0 || ::waitpid(saver.pid, &status, 0) != saver.pid || !WIFEXITED(status)) return {-1, ""};
    std::string printed = ReadFile(saver.output);
    while (!printed.empty() && printed.back() == '\n') printed.pop_back();
    return {WEXITSTATUS(status), printed};
}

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
        fs::remove(savers[i].output);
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

TEST(WorkbookSave, ALockHeldTooLongFailsTheSaveAndItsRowsWaitForTheNext)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    IMWorkbook book(Wide(file), L"Аня");
    AddRows(book, L"a", 0, 1);
    book.Save(L"");
    const std::string before = ReadFile(file);
    AddRows(book, L"a", 1, 2);

    const std::string lockFile = workbook::FileLock::LockFileOf(file.string());
    const int held = ::open(lockFile.c_str(), O_RDONLY | O_CREAT, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(ReasonOf([&] { book.Save(L""); }), "файл занят копией программы");
    EXPECT_EQ(ReadFile(file), before);
    ::unlink(lockFile.c_str());
    ::close(held);

    book.Save(L"");
    EXPECT_EQ(Rows(file).at("Аня"), Expected("a", 0, 2));
}

TEST(WorkbookSave, NamesOfEveryLegalLengthAreSaved)
{
    for (const std::size_t bytes : {244u, 250u, 254u, 255u}) {
        SCOPED_TRACE(bytes);
        TempDir dir;
        std::string name;
        while (name.size() + 2 <= bytes - 4) name += "ж";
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
    EXPECT_EQ(ReasonOf([&] { book.Save(L""); }), "нет доступа");
    EXPECT_EQ(ReadFile(own), saved);
    fs::permissions(own, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    book.Save(L"");
    EXPECT_EQ(Mode(own) & 07777, 0640u) << "a replaced file keeps its mode";
    EXPECT_EQ(Rows(own).at("Аня"), Expected("a", 0, 2));
}

TEST(WorkbookSave, AnUnprivilegedUserIsRefusedAReadOnlyFileAndKeepsTheModeOfAWritableOne)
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
        int status;
        const char* printed;
    };
    const Case cases[] = {
        {"read-only.xls", fs::perms::owner_read | fs::perms::group_read, 1, "Permission denied"},
        {"group-readable.xls", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, 0, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / c.name;
        IMWorkbook(Wide(file), L"Ира").Save(L"");
        const std::string before = ReadFile(file);
        ASSERT_EQ(::chown(file.c_str(), user, group), 0);
        fs::permissions(file, c.mode);
        const auto [status, printed] = Finish(SpawnSaver(prefix, file, "Аня", "a", 0, dir.Path().string() + ".out"));
        fs::remove(dir.Path().string() + ".out");
        EXPECT_EQ(status, c.status) << printed;
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        EXPECT_EQ(static_cast<fs::perms>(Mode(file) & 07777), c.mode);
        if (c.status != 0) {
            EXPECT_EQ(ReadFile(file), before);
        } else {
            EXPECT_EQ(Rows(file).at("Аня"), Expected("a", 0, 1));
        }
        for (const auto& name : wbtest::FilesIn(dir.Path())) EXPECT_NE(name[0], '.') << "left: " << name;
    }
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
