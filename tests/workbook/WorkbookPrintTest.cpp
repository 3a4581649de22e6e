// The printed layout of a worksheet, on a printer context that keeps its pages instead of sending them.
#include <gtest/gtest.h>

#include "ExcelWorkbook.h"
#include "PaddedSheet.h"
#include "WorkbookSupport.h"
#include "framework/workbook/IMWorkbook.h"
#include "platform/print/PrinterDC.h"
#include "platform/text/Utf8.h"

using platform::PrintedPage;
using platform::PrinterDC;

namespace {

struct Layout {
    int margin;
    int lineHeight;
};

Layout LayoutOf(const PrinterDC& dc)
{
    const TEXTMETRICW tm = dc.TextMetrics();
    return {tm.tmAveCharWidth, tm.tmHeight + tm.tmExternalLeading};
}

std::wstring FilePath(const wbtest::TempDir& dir) { return platform::FromUtf8((dir / "stats.xls").string()); }

const std::map<std::wstring, std::wstring> kHeader = {
    {L"Номер ЦОР", L"04829"},
    {L"Название", L"Игра «Кримбель»"},
    {L"Ученик", L"Иван"},
};

}  // namespace

TEST(WorkbookPrint, FontIsArialAsLiberationSans)
{
    PrinterDC dc("");
    ASSERT_TRUE(dc.Font().Valid());
    EXPECT_EQ(dc.Font().Family(), "Liberation Sans");
    const TEXTMETRICW tm = dc.TextMetrics();
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(GetDeviceCaps(&dc, HORZRES), PrinterDC::kA4Width);
    EXPECT_EQ(GetDeviceCaps(&dc, VERTRES), PrinterDC::kA4Height);
}

TEST(WorkbookPrint, HeaderInKeyOrderThenRowsInTwoColumns)
{
    wbtest::TempDir dir;
    IMWorkbook book(FilePath(dir), L"Иван");
    book.AddRow(L"Время начала работы с упражнением", L"07-March-2024 09:05", L"String");
    book.AddEmptyRow();
    book.AddRow(L"Количество дополнительных вызовов инструкций", L"3", L"Number");

    constexpr int kWidth = 2000;  // narrow enough for the long caption to pass the middle
    PrinterDC dc("", kWidth, PrinterDC::kA4Height);
    book.Print(&dc, kHeader);
    const auto [margin, lh] = LayoutOf(dc);
    auto width = [&](const std::wstring& text) { return dc.Font().Width(text); };
    auto valueX = [&](const std::wstring& caption) { return margin + std::max(width(caption) + margin, kWidth / 2); };
    const std::wstring longCaption = L"Количество дополнительных вызовов инструкций";
    ASSERT_GT(width(longCaption) + margin, kWidth / 2);

    EXPECT_EQ(dc.LastTitle(), L"Print1: Printing");
    ASSERT_EQ(dc.Pages().size(), 1u);
    const std::vector<std::tuple<int, int, std::wstring>> expected = {
        {margin, lh, L"Название"},
        {valueX(L"Название"), lh, L"Игра «Кримбель»"},
        {margin, 2 * lh, L"Номер ЦОР"},
        {valueX(L"Номер ЦОР"), 2 * lh, L"04829"},
        {margin, 3 * lh, L"Ученик"},
        {valueX(L"Ученик"), 3 * lh, L"Иван"},
        {margin, 5 * lh, L"Время начала работы с упражнением"},
        {valueX(L"Время начала работы с упражнением"), 5 * lh, L"07-March-2024 09:05"},
        {margin, 7 * lh, longCaption},
        {valueX(longCaption), 7 * lh, L"3"},
    };
    std::vector<std::tuple<int, int, std::wstring>> printed;
    for (const auto& run : dc.Pages()[0]) printed.emplace_back(run.x, run.y, run.text);
    EXPECT_EQ(printed, expected);
}

TEST(WorkbookPrint, APageBreaksOnlyBeforeARowThatFollows)
{
    constexpr int kHeight = 1000;
    PrinterDC probe("", PrinterDC::kA4Width, kHeight);
    const auto [margin, lh] = LayoutOf(probe);
    // Rows start below three header lines and an empty one; the page is full when the next line would reach
    // the bottom.
    int fitting = 1;
    while ((5 + fitting) * lh + lh < kHeight) ++fitting;
    ASSERT_GE(fitting, 3);

    for (int rows : {fitting, fitting + 1, 2 * fitting + 3}) {
        SCOPED_TRACE(rows);
        wbtest::TempDir dir;
        IMWorkbook book(FilePath(dir), L"Иван");
        for (int i = 0; i < rows; ++i) book.AddRow(L"Строка " + std::to_wstring(i), std::to_wstring(i), L"Number");
        PrinterDC dc("", PrinterDC::kA4Width, kHeight);
        book.Print(&dc, kHeader);

        std::vector<std::pair<std::size_t, int>> rowPlaces;  // page and y of each row's caption
        for (std::size_t page = 0; page < dc.Pages().size(); ++page) {
            for (const auto& run : dc.Pages()[page]) {
                if (run.x == margin && run.text.starts_with(L"Строка")) rowPlaces.emplace_back(page, run.y);
            }
        }
        ASSERT_EQ(rowPlaces.size(), static_cast<std::size_t>(rows));
        for (const PrintedPage& page : dc.Pages()) EXPECT_FALSE(page.empty()) << "no blank page";
        EXPECT_EQ(rowPlaces[fitting - 1], std::make_pair(std::size_t{0}, (5 + fitting - 1) * lh));
        if (rows > fitting) {
            EXPECT_EQ(rowPlaces[fitting], std::make_pair(std::size_t{1}, lh));
        }
        const std::size_t pages = rows == fitting ? 1 : rows == fitting + 1 ? 2 : dc.Pages().size();
        EXPECT_EQ(dc.Pages().size(), pages);
        for (std::size_t i = 1; i < rowPlaces.size(); ++i) {
            const int expectedY = rowPlaces[i].first == rowPlaces[i - 1].first ? rowPlaces[i - 1].second + lh : lh;
            EXPECT_EQ(rowPlaces[i].second, expectedY);
        }
    }
}

// A sheet that a spreadsheet program wrote down to its last row, and the run's own empty row at the end, print the
// rows that hold text and no page more: the page here holds just the three rows up to the last text.
TEST(WorkbookPrint, EmptyRowsAfterTheLastTextMakeNoPages)
{
    wbtest::TempDir dir;
    wbtest::WriteFile(dir / "stats.xls", wbtest::PaddedWorkbook());
    IMWorkbook book(FilePath(dir), L"Аня");
    book.AddRow(L"new", L"2", L"Number");
    book.AddEmptyRow();

    const int lh = LayoutOf(PrinterDC("")).lineHeight;
    PrinterDC dc("", PrinterDC::kA4Width, (5 + 3 + 1) * lh);
    book.Print(&dc, kHeader);
    ASSERT_EQ(dc.Pages().size(), 1u);
    std::vector<std::pair<int, std::wstring>> rows;
    for (const auto& run : dc.Pages()[0]) {
        if (run.y > 3 * lh) rows.emplace_back(run.y, run.text);
    }
    EXPECT_EQ(rows, (std::vector<std::pair<int, std::wstring>>{
                        {5 * lh, L"old"}, {5 * lh, L"1"}, {7 * lh, L"new"}, {7 * lh, L"2"}}));

    // Without any text, the header alone.
    IMWorkbook empty(platform::FromUtf8((dir / "empty.xls").string()), L"Аня");
    for (int i = 0; i < 20; ++i) empty.AddEmptyRow();
    PrinterDC headerOnly("", PrinterDC::kA4Width, (5 + 3 + 1) * lh);
    empty.Print(&headerOnly, kHeader);
    EXPECT_EQ(headerOnly.Pages().size(), 1u);
}

TEST(WorkbookPrint, NothingIsPrintedWithoutAContextATableOrAStartedDocument)
{
    wbtest::TempDir dir;
    IMWorkbook book(FilePath(dir), L"Иван");
    book.AddRow(L"a", L"1", L"Number");
    book.Print(nullptr, kHeader);  // no printer chosen

    PrinterDC busy("");
    DOCINFOW info{sizeof(DOCINFOW), L"other", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(&busy, &info), 0);
    book.Print(&busy, kHeader);  // StartDocW fails: no page is begun
    EXPECT_TRUE(busy.Pages().empty());

    wbtest::WriteFile(dir / "notable.xls", "<?xml version=\"1.0\"?><Workbook" + std::string(wbtest::kXmlnsSs) +
                                               "><Worksheet ss:Name=\"Иван\"/></Workbook>");
    IMWorkbook noTable(platform::FromUtf8((dir / "notable.xls").string()), L"Иван");
    PrinterDC dc("");
    noTable.Print(&dc, kHeader);
    EXPECT_TRUE(dc.LastTitle().empty());
    EXPECT_TRUE(dc.Pages().empty());
}

TEST(WorkbookPrint, ThePdfHoldsTheTextWhereItWasPlaced)
{
    wbtest::TempDir dir;
    IMWorkbook book(FilePath(dir), L"Иван");
    book.AddRow(L"Время", L"42", L"Number");
    PrinterDC dc("");
    book.Print(&dc, kHeader);
    const auto [margin, lh] = LayoutOf(dc);
    const wbtest::PdfText pdf = wbtest::ReadPdf(dc.LastPdf());
    ASSERT_EQ(pdf.pages, 1);
    const double scale = 72.0 / PrinterDC::kDpi;
    EXPECT_EQ(pdf.LineAt(0, lh * scale), "Название Игра «Кримбель»");
    EXPECT_EQ(pdf.LineAt(0, 5 * lh * scale), "Время 42");
    const wbtest::PdfWord* value = pdf.Find("42");
    ASSERT_NE(value, nullptr);
    EXPECT_NEAR(value->xMin, (margin + PrinterDC::kA4Width / 2) * scale, 0.5);
}

TEST(WorkbookPrint, ARowPrintsItsCellsDataButNotTheTextOfTheirComments)
{
    wbtest::TempDir dir;
    // Spelled with ss: throughout, a comment's Data looks like a cell's.
    wbtest::WriteFile(dir / "stats.xls", wbtest::ExcelWorkbook(wbtest::kExcelSpellings[1], false));
    IMWorkbook book(FilePath(dir), L"Иван");
    PrinterDC dc("");
    book.Print(&dc, {});
    ASSERT_EQ(dc.Pages().size(), 1u);
    std::vector<std::wstring> printed;
    for (const auto& run : dc.Pages()[0]) printed.push_back(run.text);
    EXPECT_EQ(printed, (std::vector<std::wstring>{L"Время", L"42", L"5", L"Итог", L"4"}));
}
