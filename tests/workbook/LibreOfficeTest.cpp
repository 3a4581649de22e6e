// A written workbook is a spreadsheet that another program reads: LibreOffice converts it headless, to CSV for
// the cells and to flat OpenDocument for the names of the sheets. What LibreOffice saves in the workbook's format
// is a workbook that the program reads and adds to.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ExcelWorkbook.h"
#include "PaddedSheet.h"
#include "WorkbookSupport.h"
#include "platform/core/DebugLog.h"
#include "framework/workbook/IMWorkbook.h"
#include "platform/text/Utf8.h"

namespace {

// Runs LibreOffice with its own profile and home, so that it neither reads nor changes the user's settings, in a
// UTF-8 locale: in the C locale it cannot name its output files after the sheets.
void Convert(const wbtest::TempDir& dir, const std::string& filter, const std::vector<std::string>& files)
{
    std::vector<std::string> argv = {"timeout", "300", "soffice",
                                     "-env:UserInstallation=file://" + (dir / "profile").string(), "--headless",
                                     "--norestore", "--convert-to", filter, "--outdir", (dir / "out").string()};
    argv.insert(argv.end(), files.begin(), files.end());
    std::string log;
    // LibreOffice reads non-ASCII file names only in a UTF-8 locale, whatever the test's own.
    ASSERT_EQ(wbtest::Run(argv, {{"HOME", dir.Path().string()}, {"LC_ALL", "C.UTF-8"}}, &log), 0) << log;
}

// The filter options ask for UTF-8, quoted text and one file per sheet, named "<file>-<sheet>.csv".
constexpr const char* kCsvPerSheet = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1";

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

    Convert(dir, kCsvPerSheet, {file.string()});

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

namespace {

void Insert(std::string& text, const std::string& before, const std::string& inserted)
{
    const auto at = text.find(before);
    ASSERT_NE(at, std::string::npos) << before;
    text.insert(at, inserted);
}

// The program's workbook after a teacher's work in Calc saved in the workbook's own format: a mark beside the
// first pupil's first row and a sheet of the teacher's, added to Calc's own document, which Calc's writer of
// Excel 2003 XML then wrote.
void SaveInCalcWithTheTeachersMark(const wbtest::TempDir& dir, const std::filesystem::path& programs,
                                   const std::filesystem::path& calcs)
{
    Convert(dir, "fods", {programs.string()});
    std::string fods = wbtest::ReadFile(dir / "out" / (programs.stem().string() + ".fods"));
    Insert(fods, "</table:table-row>",
           R"(<table:table-cell office:value-type="float" office:value="5"><text:p>5</text:p></table:table-cell>)");
    Insert(fods, "<table:named-expressions",
           R"(<table:table table:name="Учитель"><table:table-row><table:table-cell office:value-type="string">)"
           R"(<text:p>Оценки за март</text:p></table:table-cell></table:table-row></table:table>)");
    wbtest::WriteFile(dir / "marked.fods", fods);
    Convert(dir, "xml:MS Excel 2003 XML", {(dir / "marked.fods").string()});
    std::filesystem::rename(dir / "out" / "marked.xml", calcs);
}

}  // namespace

TEST(LibreOffice, AWorkbookCalcSavedKeepsEveryPupilTheTeachersMarkAndTheRowsOfARunOpenMeanwhile)
{
    for (const bool openDuringCalcsSave : {false, true}) {
        SCOPED_TRACE(openDuringCalcsSave ? "a run open during Calc's save" : "a run started after Calc's save");
        wbtest::TempDir dir;
        const auto file = dir / "stats.xls";
        {
            IMWorkbook book(wbtest::Wide(file), L"Иван");
            book.AddRow(L"Время начала работы с упражнением", L"07-March-2024 09:05", L"String");
            book.AddRow(L"Общее время работы с упражнением. с.", L"42", L"Number");
            book.AddEmptyRow();
            book.Save(L"");
        }
        {
            IMWorkbook book(wbtest::Wide(file), L"Мария");
            book.AddRow(L"Количество дополнительных вызовов инструкций", L"3", L"Number");
            book.Save(L"");
        }
        std::optional<IMWorkbook> run;
        if (openDuringCalcsSave) run.emplace(wbtest::Wide(file), L"Иван");
        SaveInCalcWithTheTeachersMark(dir, file, dir / "calc.xml");
        ASSERT_FALSE(HasFatalFailure());
        const std::string calcs = wbtest::ReadFile(dir / "calc.xml");
        ASSERT_NE(calcs.find("<ss:Worksheet ss:Name=\"Иван\">"), std::string::npos) << "Calc's own spelling";
        std::filesystem::rename(dir / "calc.xml", file);  // Calc replaces the file as it saves

        platform::DebugLog::Instance().Clear();
        if (!run.has_value()) run.emplace(wbtest::Wide(file), L"Иван");
        run->AddRow(L"Время начала работы с упражнением", L"08-March-2024 10:00", L"String");
        run->Save(L"");
        run.reset();
        EXPECT_EQ(platform::DebugLog::Instance().Text(), L"");
        EXPECT_FALSE(std::filesystem::exists(dir / "stats.xls.damaged"));

        // Calc keeps no empty row after a sheet's last cell, so the run's row follows the one before.
        Convert(dir, kCsvPerSheet, {file.string()});
        EXPECT_EQ(wbtest::ReadFile(dir / "out" / "stats-Иван.csv"),
                  "Время начала работы с упражнением,07-March-2024 09:05,5\n"
                  "Общее время работы с упражнением. с.,42,\n"
                  "Время начала работы с упражнением,08-March-2024 10:00,\n");
        EXPECT_EQ(wbtest::ReadFile(dir / "out" / "stats-Мария.csv"),
                  "Количество дополнительных вызовов инструкций,3\n");
        EXPECT_EQ(wbtest::ReadFile(dir / "out" / "stats-Учитель.csv"), "Оценки за март\n");
    }
}

TEST(LibreOffice, OpensAnExcelShapedWorkbookWithThePupilsRowsInPlace)
{
    wbtest::TempDir dir;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < wbtest::kExcelSpellings.size(); ++i) {
        files.push_back((dir / ("excel" + std::to_string(i) + ".xls")).string());
        wbtest::WriteFile(files.back(), wbtest::ExcelWorkbook(wbtest::kExcelSpellings[i], false));
        wbtest::RunThreePupils(files.back());
    }
    Convert(dir, kCsvPerSheet, files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(wbtest::kExcelSpellings[i].name);
        const auto csv = [&](const std::string& sheet) {
            return wbtest::ReadFile(dir / "out" / ("excel" + std::to_string(i) + "-" + sheet + ".csv"));
        };
        EXPECT_EQ(csv("Иван"), "Время,42,5\n,,\nИтог,,\n,,\n,,4\nИван,1,\n");
        EXPECT_EQ(csv("Мария"), "Мария,2\n");
        EXPECT_EQ(csv("Журнал"), "Четверть 3\n");
        EXPECT_EQ(csv("Петя"), "Петя,3\n");
    }
}

// A sheet that Calc wrote down to its last row, after a column was formatted, and one that an earlier version wrote
// past it: Calc opens the file the run saved, with the run's rows after the pupil's last one.
TEST(LibreOffice, OpensAPaddedSheetWithTheRunsRowsAfterThePupilsLastOne)
{
    wbtest::TempDir dir;
    const std::string lost =
        R"(<Row><Cell><Data ss:Type="String">lost</Data></Cell><Cell><Data ss:Type="Number">3</Data></Cell></Row>)";
    const std::vector<std::string> pastEnd = {"", lost};
    std::vector<std::string> files;
    for (std::size_t i = 0; i < pastEnd.size(); ++i) {
        files.push_back((dir / ("padded" + std::to_string(i) + ".xls")).string());
        wbtest::WriteFile(files.back(), wbtest::PaddedWorkbook(R"(<Cell ss:Index="2"/>)", pastEnd[i]));
        IMWorkbook book(platform::FromUtf8(files.back()), L"Аня");
        book.AddRow(L"new", L"2", L"Number");
        book.AddEmptyRow();
        book.Save(L"");
    }
    Convert(dir, kCsvPerSheet, files);
    EXPECT_EQ(wbtest::ReadFile(dir / "out" / "padded0-Аня.csv"), "old,1\n,\nnew,2\n");
    EXPECT_EQ(wbtest::ReadFile(dir / "out" / "padded1-Аня.csv"), "old,1\n,\nlost,3\nnew,2\n");
}

// Calc's and Excel's Save As offer the binary Excel 97-2003 type first for a ".xls" name; an .xlsx, an .ods, a flat
// .fods, an HTML page or a CSV may land under that name too. The file is kept as it is and the rows go beside it,
// as for a file the program may not write, the next run's as well.
TEST(LibreOffice, AStatisticsFileCalcSavedInAnotherFormatIsKeptAndTheRowsGoBesideIt)
{
    wbtest::TempDir dir;
    const auto programs = dir / "stats.xls";
    {
        IMWorkbook book(wbtest::Wide(programs), L"Иван");
        book.AddRow(L"Общее время работы с упражнением. с.", L"42", L"Number");
        book.Save(L"");
    }
    struct Case {
        const char* filter;
        const char* converted;
        const char* said;
    };
    const Case cases[] = {
        {"xls:MS Excel 97", "stats.xls", "(Excel 97-2003)"},
        {"xlsx:Calc MS Excel 2007 XML", "stats.xlsx", "(.xlsx or .ods)"},
        {"ods", "stats.ods", "(.xlsx or .ods)"},
        {"fods", "stats.fods", "(flat OpenDocument)"},
        {"html", "stats.html", "(HTML)"},
        {"csv", "stats.csv", "(CSV)"},
    };
    for (const Case& c : cases) Convert(dir, c.filter, {programs.string()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        wbtest::TempDir place;
        const auto file = place / "stats.xls";
        const auto beside = place / "stats (2).xls";
        const std::string calcs = wbtest::ReadFile(dir / "out" / c.converted);
        ASSERT_FALSE(calcs.empty());
        wbtest::WriteFile(file, calcs);
        platform::DebugLog::Instance().Clear();
        for (const wchar_t* pupil : {L"Мария", L"Иван"}) {
            IMWorkbook book(wbtest::Wide(file), pupil);
            book.AddRow(L"Количество дополнительных вызовов инструкций", L"3", L"Number");
            book.Save(L"");
        }
        EXPECT_EQ(wbtest::ReadFile(file), calcs) << "the teacher's file is untouched";
        EXPECT_EQ(wbtest::FilesIn(place.Path()), (std::vector<std::string>{"stats (2).xls", "stats.xls"}));
        std::vector<std::string> names;
        for (const auto& sheet : wbtest::ReadSheets(wbtest::ReadFile(beside))) names.push_back(sheet.name);
        EXPECT_EQ(names, (std::vector<std::string>{"Мария", "Иван"}));
        const std::string log = platform::ToUtf8(platform::DebugLog::Instance().Text());
        EXPECT_NE(log.find("\"" + file.string() + "\": it is in another spreadsheet format " + c.said +
                           ", which this program cannot add to; it is kept as it is."),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("go to \"" + beside.string() + "\""), std::string::npos) << log;
        EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
    }
}

// README's way back from a statistics file that Calc saved in another format, step by step in Calc (through its
// Python UNO bridge): each pupil's rows pasted as values into "(2)", which is then saved as Excel 2003 XML under the
// statistics file's name. The result is a statistics file that the program reads and continues, with every row.
TEST(LibreOffice, TheWayBackFromAFileKeptInAnotherFormatGivesAStatisticsFileTheProgramContinues)
{
    wbtest::TempDir dir;
    const auto programs = dir / "stats.xls";
    const auto addRow = [](const std::filesystem::path& file, const wchar_t* pupil, const wchar_t* caption,
                           const wchar_t* value, const wchar_t* type) {
        IMWorkbook book(wbtest::Wide(file), pupil);
        book.AddRow(caption, value, type);
        book.Save(L"");
    };
    const wchar_t* const kStart = L"Время начала работы с упражнением";
    const wchar_t* const kTime = L"Общее время работы с упражнением. с.";
    addRow(programs, L"Иван", kStart, L"07-March-2024 09:05", L"String");
    addRow(programs, L"Мария", kTime, L"42", L"Number");
    struct Case {
        const char* filter;
        const char* converted;
        const char* pupil;  // whose sheet a CSV file holds
    };
    const Case cases[] = {
        {"xls:MS Excel 97", "stats.xls", ""},
        {"xlsx:Calc MS Excel 2007 XML", "stats.xlsx", ""},
        {"ods", "stats.ods", ""},
        {"fods", "stats.fods", ""},
        {"html:HTML (StarCalc)", "stats.html", ""},
        {"csv:Text - txt - csv (StarCalc):44,34,76,1", "stats.csv", "Иван"},
    };
    std::vector<std::string> argv = {"timeout", "600", "/usr/bin/python3", IM_CALC_WAY_BACK,
                                     (dir / "profile").string()};
    std::vector<std::filesystem::path> files;
    for (const Case& c : cases) {
        Convert(dir, c.filter, {programs.string()});
        const auto place = dir / (std::string("from ") + c.converted);
        std::filesystem::create_directory(place);
        files.push_back(place / "stats.xls");
        std::filesystem::rename(dir / "out" / c.converted, files.back());
        // The rows of the runs after the teacher's save, which went beside the file.
        const auto second = place / "stats (2).xls";
        addRow(second, L"Иван", kStart, L"08-March-2024 10:00", L"String");
        addRow(second, L"Пётр", kTime, L"57", L"Number");
        argv.push_back(files.back().string() + "|" + second.string() + (*c.pupil ? "|" : "") + c.pupil);
    }
    std::string log;
    ASSERT_EQ(wbtest::Run(argv, {{"HOME", dir.Path().string()}, {"LC_ALL", "C.UTF-8"}}, &log), 0) << log;

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(wbtest::FilesIn(files[i].parent_path()), std::vector<std::string>{"stats.xls"});
        platform::DebugLog::Instance().Clear();
        addRow(files[i], L"Иван", kTime, L"61", L"Number");
        EXPECT_EQ(platform::DebugLog::Instance().Text(), L"") << "the next run writes into the statistics file";
        EXPECT_EQ(wbtest::FilesIn(files[i].parent_path()), std::vector<std::string>{"stats.xls"});

        std::filesystem::remove_all(dir / "out");
        Convert(dir, kCsvPerSheet, {files[i].string()});
        const bool oneSheetKept = *c.pupil != '\0';
        const std::vector<std::string> sheets =
            oneSheetKept ? std::vector<std::string>{"stats-Иван.csv", "stats-Пётр.csv"}
                         : std::vector<std::string>{"stats-Иван.csv", "stats-Мария.csv", "stats-Пётр.csv"};
        EXPECT_EQ(wbtest::FilesIn(dir / "out"), sheets);
        EXPECT_EQ(wbtest::ReadFile(dir / "out" / "stats-Иван.csv"),
                  "Время начала работы с упражнением,07-March-2024 09:05\n"
                  "Время начала работы с упражнением,08-March-2024 10:00\n"
                  "Общее время работы с упражнением. с.,61\n");
        EXPECT_EQ(wbtest::ReadFile(dir / "out" / "stats-Пётр.csv"), "Общее время работы с упражнением. с.,57\n");
        if (!oneSheetKept) {
            EXPECT_EQ(wbtest::ReadFile(dir / "out" / "stats-Мария.csv"), "Общее время работы с упражнением. с.,42\n");
        }
    }
}
