// A pupil's sheet that a spreadsheet program wrote down to the sheet's last row: the rows of a run follow the
// pupil's last row with data, within the sheet, and the file does not grow with the empty rows below it.
#include <gtest/gtest.h>

#include "PaddedSheet.h"
#include "WorkbookSupport.h"
#include "framework/workbook/IMWorkbook.h"
#include "platform/core/DebugLog.h"
#include "platform/text/Utf8.h"

using wbtest::ReadFile;
using wbtest::TempDir;
using wbtest::Wide;

namespace {

constexpr const char* kNewRun = R"(<Row><Cell><Data ss:Type="String">new</Data></Cell><Cell><Data ss:Type="Number">2)"
                                "</Data></Cell></Row><Row/>";

void AddRun(IMWorkbook& book)
{
    book.AddRow(L"new", L"2", L"Number");
    book.AddEmptyRow();
}

std::string TableOf(const std::string& xml)
{
    const auto begin = xml.find("<Table");
    const auto end = xml.find("</Table>");
    if (begin == std::string::npos || end == std::string::npos) return xml;
    return xml.substr(begin, end + 8 - begin);
}

}  // namespace

// Rows that an earlier version put after the sheet's last row move up to follow the pupil's rows.
TEST(SheetEnd, ARunFollowsThePupilsLastRowWithDataWithinTheSheet)
{
    const std::string lost =
        R"(<Row><Cell><Data ss:Type="String">lost</Data></Cell><Cell><Data ss:Type="Number">3</Data></Cell></Row>)";
    struct Case {
        const char* name;
        std::string pastEnd;
        std::string rows;  // the pupil's rows after the save
    };
    const Case cases[] = {
        {"padded by a spreadsheet program", "", kNewRun},
        {"a run already written past the end", lost + "<Row/>", lost + "<Row/>" + kNewRun},
        {"placed past the end by index", R"(<Row ss:Index="1048580">)" + lost.substr(5), lost + kNewRun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / "stats.xls";
        wbtest::WriteFile(file, wbtest::PaddedWorkbook(R"(<Cell ss:Index="2"/>)", c.pastEnd));
        platform::DebugLog::Instance().Clear();
        // Each save reads the file anew: the first finds it padded, the second as the first left it.
        for (int save = 0; save < 2; ++save) {
            IMWorkbook book(Wide(file), L"Аня");
            if (save == 0) AddRun(book);
            book.Save(L"");
        }
        EXPECT_EQ(platform::DebugLog::Instance().Text(), L"");
        const std::string xml = ReadFile(file);
        EXPECT_EQ(TableOf(xml), std::string(R"(<Table ss:StyleID="ta1">)") + wbtest::kPaddedColumns +
                                    wbtest::kPaddedRun + c.rows + "</Table>");
        EXPECT_LT(xml.size(), 2000u);
    }
}

// A sheet whose last row holds data has no room: the save is refused and the rows go beside the file, untouched.
TEST(SheetEnd, ASheetWithoutRoomForTheRowsIsKeptAndTheRowsGoBesideIt)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    const std::string before = wbtest::PaddedWorkbook(R"(<Cell><Data ss:Type="String">end</Data></Cell>)");
    wbtest::WriteFile(file, before);
    platform::DebugLog::Instance().Clear();
    {
        IMWorkbook book(Wide(file), L"Аня");
        AddRun(book);
        book.Save(L"");
    }
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_NE(TableOf(ReadFile(dir / "stats (2).xls")).find(kNewRun), std::string::npos);
    const std::string log = platform::ToUtf8(platform::DebugLog::Instance().Text());
    EXPECT_NE(log.find("has no room left for the rows"), std::string::npos) << log;
    EXPECT_NE(log.find("stats (2).xls"), std::string::npos) << log;
}

// Empty rows that repeat one another above a row with data are no padding: they stay where they are.
TEST(SheetEnd, EmptyRowsAboveARowWithDataStayWhereTheyAre)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    const std::string empty = R"(<Row ss:Height="20"><Cell ss:StyleID="s1"/></Row>)";
    const std::string shown = R"(<Row><Cell><Data ss:Type="String">x</Data></Cell></Row>)";
    std::string rows = shown;
    for (int i = 0; i < 3; ++i) rows += empty;
    rows += shown + empty + empty + shown;
    wbtest::WriteFile(file, std::string("<Workbook") + wbtest::kXmlnsSs +
                                "><Worksheet ss:Name=\"Аня\"><Table>" + rows + "</Table></Worksheet></Workbook>");
    {
        IMWorkbook book(Wide(file), L"Аня");
        AddRun(book);
        book.Save(L"");
    }
    EXPECT_EQ(TableOf(ReadFile(file)), "<Table>" + rows + kNewRun + "</Table>");
}
