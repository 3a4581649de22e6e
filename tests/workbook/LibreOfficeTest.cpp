// A written workbook is a spreadsheet that another program reads: LibreOffice converts it headless, to CSV for
// the cells and to flat OpenDocument for the names of the sheets.
#include <gtest/gtest.h>

#include <set>

#include "WorkbookSupport.h"
#include "framework/workbook/IMWorkbook.h"
#include "platform/text/Utf8.h"

namespace {

// Runs LibreOffice with its own profile and home, so that it neither reads nor changes the user's settings.
void Convert(const wbtest::TempDir& dir, const std::string& filter, const std::vector<std::string>& files)
{
    std::vector<std::string> argv = {"timeout", "300", "soffice",
                                     "-env:UserInstallation=file://" + (dir / "profile").string(), "--headless",
                                     "--norestore", "--convert-to", filter, "--outdir", (dir / "out").string()};
    argv.insert(argv.end(), files.begin(), files.end());
    std::string log;
    ASSERT_EQ(wbtest::Run(argv, {{"HOME", dir.Path().string()}}, &log), 0) << log;
}

// The sheet names of a flat OpenDocument spreadsheet, in order.
std::vector<std::string> SheetNames(const std::string& fods)
{
    const std::string open = "<table:table table:name=\"";
    std::vector<std::string> names;
    for (auto at = fods.find(open); at != std::string::npos; at = fods.find(open, at)) {
        at += open.size();
        names.push_back(wbtest::Unescape(fods.substr(at, fods.find('"', at) - at)));
    }
    return names;
}

}  // namespace

TEST(LibreOffice, ConvertsAWrittenWorkbookToCsvSheetBySheet)
{
    wbtest::TempDir dir;
    const auto file = dir / "stats.xls";
    {
        IMWorkbook book(platform::FromUtf8(file.string()), L"Иван");
        book.AddRow(L"Время начала работы с упражнением", L"07-March-2024 09:05", L"String");
        book.AddRow(L"Общее время работы с упражнением. с.", L"42", L"Number");
        book.AddEmptyRow();
        book.Save(L"");
    }
    {
        IMWorkbook book(platform::FromUtf8(file.string()), L"Мария");
        book.AddRow(L"Количество дополнительных вызовов инструкций", L"3", L"Number");
        book.Save(L"");
    }

    // The filter options ask for UTF-8, quoted text and one file per sheet.
    Convert(dir, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1", {file.string()});

    EXPECT_EQ(wbtest::ReadFile(dir / "out" / "stats-Иван.csv"),
              "Время начала работы с упражнением,07-March-2024 09:05\n"
              "Общее время работы с упражнением. с.,42\n");
    EXPECT_EQ(wbtest::ReadFile(dir / "out" / "stats-Мария.csv"), "Количество дополнительных вызовов инструкций,3\n");
}

TEST(LibreOffice, OpensEveryPupilsWorksheetUnderTheNameTheWorkbookGaveIt)
{
    const std::vector<std::wstring> pupils = {L"中文名字", L"日本語名",     L"Łukasz",          L"?ukasz",
                                              L"？ukasz", L"'Маша Ким'", L"3/А: [Вася]*\\", L"～"};
    wbtest::TempDir dir;
    const auto all = dir / "all.xls";
    std::vector<std::string> files = {all.string()};
    for (int run = 0; run < 2; ++run) {
        for (const auto& pupil : pupils) {
            IMWorkbook book(platform::FromUtf8(all.string()), pupil);
            book.AddRow(L"run", std::to_wstring(run), L"Number");
            book.Save(L"");
        }
    }
    // LibreOffice keeps a name it refuses only on later sheets; a workbook's first sheet falls back to "Sheet1".
    // So each pupil also gets a workbook of their own.
    for (std::size_t i = 0; i < pupils.size(); ++i) {
        files.push_back((dir / ("pupil" + std::to_string(i) + ".xls")).string());
        IMWorkbook(platform::FromUtf8(files.back()), pupils[i]).Save(L"");
    }
    Convert(dir, "fods", files);

    std::vector<std::string> written;
    for (const auto& sheet : wbtest::ReadSheets(wbtest::ReadFile(all))) {
        written.push_back(sheet.name);
        EXPECT_EQ(sheet.rows.size(), 2u) << sheet.name << ": the second run finds the first run's worksheet";
    }
    ASSERT_EQ(written.size(), pupils.size());
    EXPECT_EQ(std::set<std::string>(written.begin(), written.end()).size(), pupils.size());
    EXPECT_EQ(SheetNames(wbtest::ReadFile(dir / "out" / "all.fods")), written);
    for (std::size_t i = 0; i < pupils.size(); ++i) {
        EXPECT_EQ(SheetNames(wbtest::ReadFile(dir / "out" / ("pupil" + std::to_string(i) + ".fods"))),
                  std::vector<std::string>{written[i]});
    }
}
