// Printers, the default printer and print jobs through CUPS: with no server, and with a private cupsd whose
// PDF queue writes its output to a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "WorkbookSupport.h"
#include "framework/workbook/IMWorkbook.h"
#include "platform/print/PrinterDC.h"
#include "platform/text/Utf8.h"
#include "platform/win/Gdi.h"
#include "platform/win/Kernel.h"
#include "platform/win/Printing.h"
#include "support/CapturedStderr.h"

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

// A PDF printer whose A4 paper has a different unprintable edge on every side, in points: 57 on the left, 42 at the
// top, 71 on the right, 85 at the bottom.
constexpr double kLeft = 57;
constexpr double kTop = 42;
constexpr double kRight = 71;
constexpr double kBottom = 85;
constexpr const char* kMarginsPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "MARGINS.PPD"
*Manufacturer: "Test"
*Product: "(Margins PDF Printer)"
*ModelName: "Margins PDF Printer"
*ShortNickName: "Margins PDF Printer"
*NickName: "Margins PDF Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/vnd.cups-pdf 0 -"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 100 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: ""
*CloseUI: *PageSize
*OpenUI *PageRegion/Page Region: PickOne
*OrderDependency: 100 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: ""
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "57 85 524 800"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)ppd";

// The queue's driver: a PPD file of the test's own.
std::vector<std::string> OwnPpd(const wbtest::TempDir& dir)
{
    wbtest::WriteFile(dir / "margins.ppd", kMarginsPpd);
    return {"-P", (dir / "margins.ppd").string()};
}

}  // namespace

TEST(Printers, NoServerMeansNoPrintersNoDefaultAndNoContext)
{
    wbtest::TempDir dir;
    wbtest::UseNoCupsServer(dir);
    DWORD needed = 123;
    DWORD count = 5;
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), RPC_S_SERVER_UNAVAILABLE) << "no server is told from a server without printers";
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(PrinterNames().empty());
    EXPECT_EQ(DefaultDevice(), L",,,");
    EXPECT_EQ(CreateDCW(nullptr, L"WorkbookPDF", nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), RPC_S_SERVER_UNAVAILABLE);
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
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    HDC dc = CreateDCW(nullptr, kQueue.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), platform::PrinterDC::kDpi);
    DOCINFOW info{sizeof(DOCINFOW), L"abandoned", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &info), 0);
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_TRUE(TextOutW(dc, 10, 10, L"x", 1));
    EXPECT_TRUE(DeleteDC(dc));  // a document never ended is never sent
    EXPECT_TRUE(cupsd.JobTitles().empty());
}

TEST(Printers, ThePageIsThePrintableAreaOfTheQueuesPaper)
{
    struct Case {
        const char* name;
        std::vector<std::string> driver;
        platform::PaperMargins expected;  // device pixels, rounded up
    };
    wbtest::TempDir ppd;
    const Case cases[] = {
        {"the generic PDF printer: 18 pt at the sides, 36 pt above and below", PrivateCupsd::kGenericPdf,
         {75, 150, 75, 150}},
        {"a PPD with another margin on every side", OwnPpd(ppd), {238, 176, 296, 355}},
        {"a raw queue, which says nothing: 5 mm", {}, {60, 60, 60, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateCupsd cupsd(c.driver);
        ASSERT_TRUE(cupsd.Started()) << cupsd.Failure();
        HDC dc = CreateDCW(nullptr, kQueue.c_str(), nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        const platform::PaperMargins& m = c.expected;
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), m.left);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), m.top);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), platform::PrinterDC::kA4Width - m.left - m.right);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), platform::PrinterDC::kA4Height - m.top - m.bottom);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), platform::PrinterDC::kA4Width);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), platform::PrinterDC::kA4Height);
        DeleteDC(dc);
    }
}

TEST(Printers, EveryWordOfAPrintoutStaysInsideTheQueuesMargins)
{
    wbtest::TempDir dir;
    PrivateCupsd cupsd(OwnPpd(dir));
    ASSERT_TRUE(cupsd.Started()) << cupsd.Failure();
    IMWorkbook book(platform::FromUtf8((dir / "stats.xls").string()), L"Иван");
    // Rows for three pages, so that pages end at the bottom margin.
    for (int i = 0; i < 120; ++i) {
        book.AddRow(L"Время начала работы с упражнением " + std::to_wstring(i), L"07-March-2024 09:05", L"String");
    }
    HDC dc = CreateDCW(nullptr, kQueue.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    book.Print(dc, {{L"Номер ЦОР", L"04829"}, {L"Название", L"Игра «Кримбель»"}, {L"Ученик", L"Иван"}});
    DeleteDC(dc);
    ASSERT_NE(cupsd.WaitForCompletedJob("Print1: Printing", 0), 0);

    const wbtest::PdfText pdf = wbtest::ReadPdf(wbtest::ReadFile(cupsd.OutputFile()));
    ASSERT_GE(pdf.pages, 2);
    ASSERT_EQ(pdf.words.size(), 8u + 120u * 8u) << "no word is lost";
    for (const wbtest::PdfWord& word : pdf.words) {
        SCOPED_TRACE(word.text + " on page " + std::to_string(word.page + 1));
        EXPECT_GE(word.xMin, kLeft);
        EXPECT_GE(word.yMin, kTop);
        EXPECT_LE(word.xMax, pdf.pageWidth - kRight);
        EXPECT_LE(word.yMax, pdf.pageHeight - kBottom);
    }
}

TEST(Printers, AWorkbookPrintArrivesAsThePrintJobWithItsPages)
{
    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.Started()) << cupsd.Failure();

    // Rows enough to fill the first page exactly: a blank second page would follow the last row if the page
    // ended after it. Then one row more, which must open the second page.
    HDC probe = CreateDCW(nullptr, kQueue.c_str(), nullptr, nullptr);
    ASSERT_NE(probe, nullptr);
    TEXTMETRICW tm{};
    GetTextMetricsW(probe, &tm);
    const int margin = tm.tmAveCharWidth;
    const int lh = tm.tmHeight + tm.tmExternalLeading;
    const int pageWidth = GetDeviceCaps(probe, HORZRES);
    const int pageHeight = GetDeviceCaps(probe, VERTRES);
    // The page's corner on the paper, where the text is placed from.
    const int left = GetDeviceCaps(probe, PHYSICALOFFSETX);
    const int top = GetDeviceCaps(probe, PHYSICALOFFSETY);
    DeleteDC(probe);
    int fitting = 1;
    while ((5 + fitting) * lh + lh < pageHeight) ++fitting;
    const double scale = 72.0 / platform::PrinterDC::kDpi;
    const auto lineY = [&](int line) { return (top + line * lh) * scale; };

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
        EXPECT_EQ(pdf.LineAt(0, lineY(1)), "Название Игра «Кримбель»");
        EXPECT_EQ(pdf.LineAt(0, lineY(2)), "Номер ЦОР 04829");
        EXPECT_EQ(pdf.LineAt(0, lineY(3)), "Ученик Иван");
        EXPECT_EQ(pdf.LineAt(0, lineY(5)), "Строка0 0");
        EXPECT_EQ(pdf.LineAt(0, lineY(5 + fitting - 1)),
                  "Строка" + std::to_string(fitting - 1) + " " + std::to_string(fitting - 1));
        const wbtest::PdfWord* name = pdf.Find("Иван");
        ASSERT_NE(name, nullptr);
        EXPECT_NEAR(name->xMin, (left + margin + pageWidth / 2) * scale, 0.5);
        const wbtest::PdfWord* value = pdf.Find("0");
        ASSERT_NE(value, nullptr);
        EXPECT_NEAR(value->xMin, (left + margin + pageWidth / 2) * scale, 0.5);
        EXPECT_NEAR(pdf.Find("Строка0")->xMin, (left + margin) * scale, 0.5);
        if (extra == 1) {
            EXPECT_EQ(pdf.LineAt(1, lineY(1)), "Последняя 99");
        }
    }
}

TEST(Printers, NoServerAndNoQueuesAreToldApart)
{
    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.Started()) << cupsd.Failure();
    std::string output;
    ASSERT_EQ(wbtest::Run({wbtest::CupsAdmin("lpadmin"), "-x", PrivateCupsd::kQueue}, {}, &output), 0) << output;
    DWORD needed = 123;
    DWORD count = 5;
    SetLastError(ERROR_SUCCESS);
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    EXPECT_EQ(needed, 0u);
    EXPECT_NE(GetLastError(), RPC_S_SERVER_UNAVAILABLE);
    EXPECT_EQ(CreateDCW(nullptr, kQueue.c_str(), nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    cupsd.Stop();
    EXPECT_EQ(CreateDCW(nullptr, kQueue.c_str(), nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), RPC_S_SERVER_UNAVAILABLE);
}

// Whatever stops a printout between the printer's context and the job, the terminal gets one line with the queue
// and why, and the context's outcome keeps the kind for the printer panel; a printout that was made says nothing.
TEST(Printers, AJobThatCannotBeSentIsToldOnStandardErrorWithTheQueueAndWhy)
{
    if (testing_support::CapturedStderr::DebugOutputShown()) {
        GTEST_SKIP() << "the debug output would hide a notice turned into it";
    }
    struct Case {
        const char* name;
        std::function<void(PrivateCupsd&)> inTheWay;  // after the context is made
        std::optional<platform::PrintProblem> problem;  // none: the job goes out
        std::string said;
    };
    const auto run = [](const std::vector<std::string>& argv) {
        std::string output;
        EXPECT_EQ(wbtest::Run(argv, {}, &output), 0) << output;
    };
    const std::string line = "Printing to \"" + std::string(PrivateCupsd::kQueue) + "\" failed: ";
    const Case cases[] = {
        {"made", [](PrivateCupsd&) {}, std::nullopt, ""},
        {"refused", [&](PrivateCupsd&) { run({wbtest::CupsAdmin("cupsreject"), PrivateCupsd::kQueue}); },
         platform::PrintProblem::Refused, line},
        {"queue gone", [&](PrivateCupsd&) { run({wbtest::CupsAdmin("lpadmin"), "-x", PrivateCupsd::kQueue}); },
         platform::PrintProblem::QueueGone, line + "the print server has no such queue\n"},
        {"server stopped", [](PrivateCupsd& cupsd) { cupsd.Stop(); }, platform::PrintProblem::NoServer,
         line + "no print server answers\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateCupsd cupsd;
        ASSERT_TRUE(cupsd.Started()) << cupsd.Failure();
        wbtest::TempDir dir;
        IMWorkbook book(platform::FromUtf8((dir / "stats.xls").string()), L"Иван");
        book.AddRow(L"Строка", L"1", L"Number");
        HDC dc = CreateDCW(nullptr, kQueue.c_str(), nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        const auto outcome = static_cast<platform::PrinterDC*>(dc)->Outcome();
        c.inTheWay(cupsd);
        const testing_support::CapturedStderr terminal;
        book.Print(dc, {{L"Ученик", L"Иван"}});
        DeleteDC(dc);
        const std::string said = terminal.Text();
        if (!c.problem) {
            EXPECT_EQ(said, "");
            EXPECT_EQ(outcome->sent, 1);
            EXPECT_FALSE(outcome->failure);
            EXPECT_EQ(cupsd.JobTitles(), std::vector<std::string>{"Print1: Printing"});
            continue;
        }
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(outcome->sent, 0);
        ASSERT_TRUE(outcome->failure);
        EXPECT_EQ(outcome->failure->problem, *c.problem);
    }
}
