// Printers, the default printer and print jobs through CUPS: with no server, and with a private cupsd whose
// PDF queue writes its output to a file.
#include <gtest/gtest.h>

#include <memory>

#include "WorkbookSupport.h"
#include "framework/workbook/IMWorkbook.h"
#include "platform/print/PrinterDC.h"
#include "platform/text/Utf8.h"
#include "platform/win/Gdi.h"
#include "platform/win/Kernel.h"
#include "platform/win/Printing.h"

using wbtest::PrivateCupsd;

namespace {

std::vector<std::wstring> PrinterNames()
{
    DWORD needed = 0;
    DWORD count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<std::wstring> names;
    if (needed == 0) return names;
    auto buffer = std::make_unique<std::uint64_t[]>(needed / sizeof(std::uint64_t) + 1);
    auto* bytes = reinterpret_cast<BYTE*>(buffer.get());
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, bytes, needed, &needed, &count)) return names;
    const auto* records = reinterpret_cast<const PRINTER_INFO_2W*>(bytes);
    for (DWORD i = 0; i < count; ++i) names.emplace_back(records[i].pPrinterName);
    return names;
}

std::wstring DefaultDevice()
{
    wchar_t buffer[80] = {};
    GetProfileStringW(L"windows", L"device", L",,,", buffer, 80);
    return buffer;
}

const std::wstring kQueue = platform::FromUtf8(PrivateCupsd::kQueue);

}  // namespace

TEST(Printers, NoServerMeansNoPrintersNoDefaultAndNoContext)
{
    wbtest::TempDir dir;
    wbtest::UseNoCupsServer(dir);
    DWORD needed = 123;
    DWORD count = 5;
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count));
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(PrinterNames().empty());
    EXPECT_EQ(DefaultDevice(), L",,,");
    EXPECT_EQ(CreateDCW(nullptr, L"WorkbookPDF", nullptr, nullptr), nullptr);
    EXPECT_EQ(StartDocW(nullptr, nullptr), SP_ERROR);
    EXPECT_FALSE(DeleteDC(nullptr));
}

TEST(Printers, APrivateServerListsItsQueueAsTheDefault)
{
    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.Started()) << cupsd.Failure();
    EXPECT_EQ(PrinterNames(), std::vector<std::wstring>{kQueue});
    EXPECT_EQ(DefaultDevice(), kQueue + L",,");
    wchar_t small[6] = {};
    EXPECT_EQ(GetProfileStringW(L"windows", L"device", L",,,", small, 6), 5u);
    EXPECT_EQ(std::wstring(small), kQueue.substr(0, 5));

    EXPECT_EQ(CreateDCW(nullptr, L"NoSuchPrinter", nullptr, nullptr), nullptr);
    HDC dc = CreateDCW(nullptr, kQueue.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), platform::PrinterDC::kA4Width);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), platform::PrinterDC::kDpi);
    DOCINFOW info{sizeof(DOCINFOW), L"abandoned", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &info), 0);
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_TRUE(TextOutW(dc, 10, 10, L"x", 1));
    EXPECT_TRUE(DeleteDC(dc));  // a document never ended is never sent
    EXPECT_TRUE(cupsd.JobTitles().empty());
}

TEST(Printers, AWorkbookPrintArrivesAsThePrintJobWithItsPages)
{
    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.Started()) << cupsd.Failure();

    // Rows enough to fill the first page exactly: a blank second page would follow the last row if the page
    // ended after it. Then one row more, which must open the second page.
    platform::PrinterDC probe("");
    const TEXTMETRICW tm = probe.TextMetrics();
    const int margin = tm.tmAveCharWidth;
    const int lh = tm.tmHeight + tm.tmExternalLeading;
    int fitting = 1;
    while ((5 + fitting) * lh + lh < platform::PrinterDC::kA4Height) ++fitting;
    const double scale = 72.0 / platform::PrinterDC::kDpi;

    wbtest::TempDir dir;
    IMWorkbook book(platform::FromUtf8((dir / "stats.xls").string()), L"Иван");
    for (int i = 0; i < fitting; ++i) book.AddRow(L"Строка" + std::to_wstring(i), std::to_wstring(i), L"Number");
    const std::map<std::wstring, std::wstring> header = {
        {L"Номер ЦОР", L"04829"}, {L"Название", L"Игра «Кримбель»"}, {L"Ученик", L"Иван"}};

    int lastJob = 0;
    for (int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        if (extra == 1) book.AddRow(L"Последняя", L"99", L"Number");
        std::filesystem::remove(cupsd.OutputFile());
        const std::size_t jobsBefore = cupsd.JobTitles().size();
        HDC dc = CreateDCW(nullptr, kQueue.c_str(), nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        book.Print(dc, header);
        DeleteDC(dc);
        ASSERT_EQ(cupsd.JobTitles().size(), jobsBefore + 1);
        lastJob = cupsd.WaitForCompletedJob("Print1: Printing", lastJob);
        ASSERT_NE(lastJob, 0);

        const wbtest::PdfText pdf = wbtest::ReadPdf(wbtest::ReadFile(cupsd.OutputFile()));
        ASSERT_EQ(pdf.pages, 1 + extra);
        EXPECT_EQ(pdf.LineAt(0, lh * scale), "Название Игра «Кримбель»");
        EXPECT_EQ(pdf.LineAt(0, 2 * lh * scale), "Номер ЦОР 04829");
        EXPECT_EQ(pdf.LineAt(0, 3 * lh * scale), "Ученик Иван");
        EXPECT_EQ(pdf.LineAt(0, 5 * lh * scale), "Строка0 0");
        EXPECT_EQ(pdf.LineAt(0, (5 + fitting - 1) * lh * scale),
                  "Строка" + std::to_string(fitting - 1) + " " + std::to_string(fitting - 1));
        const wbtest::PdfWord* name = pdf.Find("Иван");
        ASSERT_NE(name, nullptr);
        EXPECT_NEAR(name->xMin, (margin + platform::PrinterDC::kA4Width / 2) * scale, 0.5);
        const wbtest::PdfWord* value = pdf.Find("0");
        ASSERT_NE(value, nullptr);
        EXPECT_NEAR(value->xMin, (margin + platform::PrinterDC::kA4Width / 2) * scale, 0.5);
        EXPECT_NEAR(pdf.Find("Строка0")->xMin, margin * scale, 0.5);
        if (extra == 1) {
            EXPECT_EQ(pdf.LineAt(1, lh * scale), "Последняя 99");
        }
    }
}
