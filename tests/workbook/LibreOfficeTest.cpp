// A written workbook is a spreadsheet that another program reads: LibreOffice converts it to CSV headless.
#include <gtest/gtest.h>

#include "WorkbookSupport.h"
#include "framework/workbook/IMWorkbook.h"
#include "platform/text/Utf8.h"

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

    // Its own profile and home, so that it neither reads nor changes the user's settings. The filter options
    // ask for UTF-8, quoted text and one file per sheet.
    const std::string out = (dir / "csv").string();
    std::string log;
    const int status = wbtest::Run(
        {"timeout", "300", "soffice", "-env:UserInstallation=file://" + (dir / "profile").string(), "--headless",
         "--norestore", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
         "--outdir", out, file.string()},
        {{"HOME", dir.Path().string()}}, &log);
    ASSERT_EQ(status, 0) << log;

    EXPECT_EQ(wbtest::ReadFile(dir / "csv" / "stats-Иван.csv"),
              "Время начала работы с упражнением,07-March-2024 09:05\n"
              "Общее время работы с упражнением. с.,42\n") << log;
    EXPECT_EQ(wbtest::ReadFile(dir / "csv" / "stats-Мария.csv"),
              "Количество дополнительных вызовов инструкций,3\n") << log;
}
