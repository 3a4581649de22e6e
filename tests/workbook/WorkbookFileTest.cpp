// The files a workbook must never destroy: an existing file it cannot read, a damaged one it cannot set aside,
// and the temporary files of saves still running; those of saves that died are cleared away.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "WorkbookSupport.h"
#include "framework/workbook/IMWorkbook.h"
#include "platform/core/DebugLog.h"
#include "platform/text/Utf8.h"

using wbtest::ReadFile;
using wbtest::ReadSheets;
using wbtest::TempDir;
using wbtest::Wide;
namespace fs = std::filesystem;

namespace {

// While alive, file modes bind the calling thread even when it runs as root: the capabilities that override
// them are left out of its effective set, and put back at the end.
class ModesBind {
public:
    ModesBind()
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0) return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_reduced = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~ModesBind()
    {
        if (m_reduced) ::syscall(SYS_capset, &m_header, m_saved);
    }
    ModesBind(const ModesBind&) = delete;
    ModesBind& operator=(const ModesBind&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_reduced = false;
};

bool Readable(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    char byte;
    const bool read = ::read(fd, &byte, 1) >= 0;
    ::close(fd);
    return read;
}

std::vector<std::string> FirstColumn(const std::string& xml)
{
    std::vector<std::string> values;
    for (const auto& sheet : ReadSheets(xml)) {
        for (const auto& row : sheet.rows) values.push_back(row.at(0).second);
    }
    return values;
}

}  // namespace

TEST(WorkbookFile, AFileThatStaysInTheWayIsKeptAndTheRowsGoBesideIt)
{
    const std::string damaged = "<?xml version=\"1.0\"?><Workbook><Worksheet";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> setUp;
        const wchar_t* said;
        bool readable;
    };
    const Case cases[] = {
        {"a file without read permission",
         [](const fs::path& file) {
             wbtest::WriteFile(file, "<Workbook>60 rows of another pupil</Workbook>");
             fs::permissions(file, fs::perms::none);
         },
         L"cannot be read (Permission denied)", false},
        {"a folder in its place",
         [](const fs::path& file) {
             fs::create_directory(file);
             wbtest::WriteFile(file / "inside", "kept");
         },
         L"cannot be read (it is a folder)", false},
        {"a damaged file with every set-aside name taken",
         [&](const fs::path& file) {
             wbtest::WriteFile(file, damaged);
             wbtest::WriteFile(file.string() + ".damaged", "");
             for (int n = 2; n <= 999; ++n) wbtest::WriteFile(file.string() + ".damaged." + std::to_string(n), "");
         },
         L"could not be set aside (every name for it is taken) and is kept as it is", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / "stats.xls";
        const auto beside = dir / "stats (2).xls";
        c.setUp(file);
        // Every other path with its permissions.
        const auto listing = [&] {
            std::vector<std::string> names;
            for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
                if (entry.path() == beside) continue;
                const auto mode = static_cast<int>(entry.status().permissions());
                names.push_back(entry.path().string() + " " + std::to_string(mode));
            }
            std::sort(names.begin(), names.end());
            return names;
        };
        const auto before = listing();
        const std::string content = c.readable ? ReadFile(file) : std::string();
        platform::DebugLog::Instance().Clear();
        {
            ModesBind modes;
            ASSERT_EQ(Readable(file), c.readable) << "the fixture must really be unreadable to this thread";
            for (const wchar_t* run : {L"first", L"second"}) {
                IMWorkbook book(Wide(file), L"Иван");
                EXPECT_EQ(WidenString(book), Wide(beside));
                book.AddRow(run, L"1", L"Number");
                book.Save(L"");
            }
        }
        EXPECT_EQ(listing(), before) << "nothing else was touched";
        if (c.readable) {
            EXPECT_EQ(ReadFile(file), content);
        }
        EXPECT_EQ(FirstColumn(ReadFile(beside)), (std::vector<std::string>{"first", "second"}));
        const std::wstring log = platform::DebugLog::Instance().Text();
        EXPECT_NE(log.find(c.said), std::wstring::npos) << platform::ToUtf8(log);
        EXPECT_NE(log.find(L"go to \"" + Wide(beside) + L"\""), std::wstring::npos) << platform::ToUtf8(log);
    }
}

// A spreadsheet program's other formats are known by their first bytes (the rest is made up here), and kept with the
// rows beside them; only a workbook cut short is damaged, set aside, and begins again at its name.
TEST(WorkbookFile, AFileIsKeptAsAnotherFormatOrSetAsideAsADamagedWorkbookByItsStart)
{
    const std::string bom = "\xEF\xBB\xBF";
    const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    const std::string workbook = R"(<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet">)";
    // Quotes and comments in a document type may hold what would end it.
    const auto doctype = [](const std::string& root) {
        return "<!DOCTYPE " + root + R"( SYSTEM "a>b.dtd" [<!ENTITY e "]>"><!-- a ]> b -->]>)";
    };
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("Иван\t1\n")) utf16 += std::string{c, '\0'};
    struct Case {
        const char* name;
        std::string bytes;
        const char* format;  // null for a damaged workbook
    };
    const Case cases[] = {
        {"Excel 97-2003", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0pupils", 18), "Excel 97-2003"},
        {"zipped", std::string("PK\x03\x04\x14\0\x06\0mimetype", 16), ".xlsx or .ods"},
        {"flat OpenDocument", declaration + "\n<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:"
                                            "xmlns:office:1.0\" office:version=\"1.2\">",
         "flat OpenDocument"},
        {"HTML", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n\n<HTML>\n<HEAD>", "HTML"},
        {"XHTML", bom + declaration + "<!-- saved -->\n<!DOCTYPE html><html xmlns=\"http://www.w3.org/1999/xhtml\">",
         "HTML"},
        {"XML of another kind", declaration + doctype("table") + "<table><row>", "XML whose root element is table"},
        {"CSV", "Время начала,07-March-2024 09:05\nОбщее время,42\n", "CSV"},
        {"CSV in the Cyrillic code page", "\xC2\xF0\xE5\xEC\xFF;42\r\n", "CSV"},
        {"UTF-16 text", utf16, "CSV"},
        {"plain text", "Иван\nМария\n", "plain text"},
        {"a workbook cut short", declaration + workbook + "<Worksheet ss:Name=\"Иван\"><Table><Row><Cell>", nullptr},
        {"a workbook cut short after a document type",
         bom + declaration + "<!-- x -->" + doctype("Workbook") + "\n<ss:Workbook", nullptr},
        {"a workbook cut short in its declaration", "<?xml version=\"1.0\" enc", nullptr},
        {"the zeros a crash leaves", std::string(4096, '\0'), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / "stats.xls";
        wbtest::WriteFile(file, c.bytes);
        platform::DebugLog::Instance().Clear();
        for (const wchar_t* run : {L"first", L"second"}) {
            IMWorkbook book(Wide(file), L"Иван");
            book.AddRow(run, L"1", L"Number");
            book.Save(L"");
        }
        const std::string log = platform::ToUtf8(platform::DebugLog::Instance().Text());
        if (c.format != nullptr) {
            EXPECT_EQ(ReadFile(file), c.bytes);
            EXPECT_EQ(wbtest::FilesIn(dir.Path()), (std::vector<std::string>{"stats (2).xls", "stats.xls"}));
            EXPECT_EQ(FirstColumn(ReadFile(dir / "stats (2).xls")), (std::vector<std::string>{"first", "second"}));
            EXPECT_NE(log.find("\"" + file.string() + "\": it is in another spreadsheet format (" + c.format +
                               "), which this program cannot add to; it is kept as it is."),
                      std::string::npos)
                << log;
        } else {
            EXPECT_EQ(ReadFile(dir / "stats.xls.damaged"), c.bytes);
            EXPECT_EQ(FirstColumn(ReadFile(file)), (std::vector<std::string>{"first", "second"}));
            EXPECT_NE(log.find("is damaged"), std::string::npos) << log;
        }
    }
}

// The teacher saved the file in Calc's binary format while a run was open: the close keeps it and saves beside it.
TEST(WorkbookFile, AFileSavedInAnotherFormatDuringARunIsKeptAndTheRowsGoBesideIt)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    const std::string binary("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12);
    IMWorkbook book(Wide(file), L"Иван");
    book.AddRow(L"first", L"1", L"Number");
    book.Save(L"");
    wbtest::WriteFile(file, binary);
    platform::DebugLog::Instance().Clear();
    book.AddRow(L"second", L"2", L"Number");
    book.Save(L"");
    EXPECT_EQ(ReadFile(file), binary);
    EXPECT_EQ(FirstColumn(ReadFile(dir / "stats (2).xls")), std::vector<std::string>{"second"});
    EXPECT_EQ(wbtest::FilesIn(dir.Path()), (std::vector<std::string>{"stats (2).xls", "stats.xls"}));
    const std::wstring log = platform::DebugLog::Instance().Text();
    EXPECT_NE(log.find(L"\"" + Wide(file) + L"\" could not be saved (it is in another spreadsheet format (Excel "
                       L"97-2003), which this program cannot add to); this run's rows were saved to \"" +
                       Wide(dir / "stats (2).xls") + L"\""),
              std::wstring::npos)
        << platform::ToUtf8(log);
}

TEST(WorkbookFile, WithNoFreeNameBesideTheRowsCanStillBeSavedElsewhere)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    fs::create_directory(file);
    for (int n = 2; n < 1000; ++n) fs::create_directory(dir / ("stats (" + std::to_string(n) + ").xls"));

    IMWorkbook book(Wide(file), L"Иван");
    EXPECT_EQ(WidenString(book), L"");
    book.AddRow(L"a", L"1", L"Number");
    EXPECT_THROW(book.Save(L""), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(file));
    book.Save(Wide(dir / "elsewhere.xls"));
    EXPECT_EQ(FirstColumn(ReadFile(dir / "elsewhere.xls")), std::vector<std::string>{"a"});
}

TEST(WorkbookFile, ASaveClearsAwayTheTemporaryFilesOfDeadSavesOnly)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    const std::vector<std::string> dead = {".stats.xls.123456.tmp", ".stats.xls.42.tmp", ".~wb0a1b2c3z.tmp"};
    const std::vector<std::string> others = {".other.xls.123456.tmp", ".stats.xls.1234567.tmp",
                                             ".stats.xls.12a456.tmp", "stats.xls.123456.tmp",
                                             ".stats.xls.123456.tmp.bak", ".stats.xls..tmp",
                                             ".~wb0a1b2c3.tmp", ".~wb0A1b2c3z.tmp", ".~wb0a1b2c3z.tmp~"};
    for (const auto& name : dead) wbtest::WriteFile(dir / name, "<?xml version=\"1.0\"?><Workb");
    for (const auto& name : others) wbtest::WriteFile(dir / name, "someone's");
    fs::create_directory(dir / ".stats.xls.111111.tmp");
    // A save still running in another process holds its temporary file locked.
    const std::string running = ".stats.xls.654321.tmp";
    wbtest::WriteFile(dir / running, "half");
    const int held = ::open((dir / running).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    IMWorkbook book(Wide(file), L"Иван");
    book.AddRow(L"a", L"1", L"Number");
    book.Save(L"");

    std::vector<std::string> expected = others;
    expected.insert(expected.end(), {".stats.xls.111111.tmp", running, "stats.xls"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(wbtest::FilesIn(dir.Path()), expected);
    EXPECT_EQ(ReadFile(dir / running), "half");

    ::close(held);  // the other save died
    book.Save(L"");
    expected.erase(std::find(expected.begin(), expected.end(), running));
    EXPECT_EQ(wbtest::FilesIn(dir.Path()), expected);
    EXPECT_EQ(FirstColumn(ReadFile(file)), std::vector<std::string>{"a"});
}

// When the own file fails, the rows go to the first free name counted from the name the workbook was given, past
// names whose files are damaged or no files at all; a save with nothing new makes no such file.
TEST(WorkbookFile, NamesBesideAreCountedFromTheGivenNameAndPassOverFilesInTheWay)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    const auto named = [&](int n) { return dir / ("stats (" + std::to_string(n) + ").xls"); };
    const auto readOnly = [](const fs::path& path) { fs::permissions(path, fs::perms::owner_read); };
    {
        IMWorkbook anna(Wide(file), L"Аня");
        anna.AddRow(L"a", L"1", L"Number");
        anna.Save(L"");
    }
    wbtest::WriteFile(named(2), "<?xml version=\"1.0\"?><Workbook><Worksheet");
    fs::create_directory(named(3));

    IMWorkbook book(Wide(file), L"Боря");
    book.AddRow(L"b", L"1", L"Number");
    readOnly(file);
    book.Save(L"");
    EXPECT_EQ(WidenString(book), Wide(named(4)));
    EXPECT_EQ(FirstColumn(ReadFile(named(4))), std::vector<std::string>{"b"});

    book.AddRow(L"b", L"2", L"Number");
    readOnly(named(4));
    book.Save(L"");
    EXPECT_EQ(WidenString(book), Wide(named(5)));
    EXPECT_EQ(FirstColumn(ReadFile(named(5))), std::vector<std::string>{"b"});

    readOnly(named(5));
    EXPECT_THROW(book.Save(L""), std::system_error) << "nothing new, and the file cannot be reached";
    EXPECT_EQ(wbtest::FilesIn(dir.Path()),
              (std::vector<std::string>{"stats (2).xls", "stats (3).xls", "stats (4).xls", "stats (5).xls", "stats.xls"}));
    EXPECT_EQ(FirstColumn(ReadFile(file)), std::vector<std::string>{"a"});
}
