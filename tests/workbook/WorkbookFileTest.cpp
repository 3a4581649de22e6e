// The files around a workbook: the temporary files of saves still running are left alone, those of saves that
// died are cleared away.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "WorkbookSupport.h"
#include "framework/workbook/IMWorkbook.h"
#include "platform/text/Utf8.h"

using wbtest::ReadFile;
using wbtest::ReadSheets;
using wbtest::TempDir;
namespace fs = std::filesystem;

namespace {

std::wstring Wide(const fs::path& path) { return platform::FromUtf8(path.string()); }

std::vector<std::string> FirstColumn(const std::string& xml)
{
    std::vector<std::string> values;
    for (const auto& sheet : ReadSheets(xml)) {
        for (const auto& row : sheet.rows) values.push_back(row.at(0).second);
    }
    return values;
}

}  // namespace

TEST(WorkbookFile, ASaveClearsAwayTheTemporaryFilesOfDeadSavesOnly)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    const std::vector<std::string> dead = {".stats.xls.123456.tmp", ".stats.xls.42.tmp"};
    const std::vector<std::string> others = {".other.xls.123456.tmp", ".stats.xls.1234567.tmp",
                                             ".stats.xls.12a456.tmp", "stats.xls.123456.tmp",
                                             ".stats.xls.123456.tmp.bak", ".stats.xls..tmp"};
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
