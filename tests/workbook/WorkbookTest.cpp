// The workbook file: worksheets per pupil, rows read back, narrowing, safe saving and damaged files.
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/resource.h>

#include "ExcelWorkbook.h"
#include "WorkbookSupport.h"
#include "framework/workbook/EmptyWorkbook.h"
#include "framework/workbook/IMWorkbook.h"
#include "platform/core/DebugLog.h"
#include "platform/text/Utf8.h"

using wbtest::ReadFile;
using wbtest::ReadSheets;
using wbtest::Row;
using wbtest::TempDir;
using wbtest::Wide;

namespace {

const Row kEmptyRow{};
Row DataRow(const std::string& caption, const std::string& value, const std::string& type)
{
    return {{"String", caption}, {type, value}};
}

std::string Repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// Nine levels of ten references each: a billion expansions unless the parser stops early.
std::string EntityBomb()
{
    std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE Workbook [<!ENTITY e0 \"ha\">";
    for (int level = 1; level <= 9; ++level) {
        xml += "<!ENTITY e" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) xml += "&e" + std::to_string(level - 1) + ";";
        xml += "\">";
    }
    return xml + "]><Workbook>&e9;</Workbook>";
}

}  // namespace

TEST(Workbook, ANewFileStartsFromTheTemplateWithThePupilsSheet)
{
    EXPECT_EQ(workbook::EmptyXml().size(), 1322u);

    TempDir dir;
    const auto file = dir / "04829 Игра «Кримбель».xls";
    IMWorkbook(Wide(file), L"Иван").Save(L"");

    const std::string xml = ReadFile(file);
    EXPECT_NE(xml.find("<?mso-application progid=\"Excel.Sheet\"?>"), std::string::npos);
    EXPECT_NE(xml.find("<Version>11.6360</Version>"), std::string::npos);
    EXPECT_NE(xml.find("<Style ss:ID=\"s22\">"), std::string::npos);
    EXPECT_NE(xml.find("</Styles>\t\t\t\t\t\t\t <Worksheet"), std::string::npos) << "template whitespace kept";
    EXPECT_NE(xml.find("</Worksheet></Workbook>"), std::string::npos);
    const auto sheets = ReadSheets(xml);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "Иван");
    EXPECT_EQ(sheets[0].columnWidths, (std::vector<std::string>{"240", "96"}));
    EXPECT_TRUE(sheets[0].rows.empty());
}

TEST(Workbook, RowsAreReadBackAndNewRowsFollowTheOldOnes)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    {
        IMWorkbook book(Wide(file), L"Иван");
        book.AddRow(L"Время начала работы с упражнением", L"07-March-2024 09:05", L"String");
        book.AddRow(L"Общее время работы с упражнением. с.", L"42", L"Number");
        book.AddEmptyRow();
        book.Save(L"");
    }
    {
        IMWorkbook book(Wide(file), L"Иван");
        book.AddRow(L"Время начала работы с упражнением", L"08-March-2024 10:00", L"String");
        book.Save(L"");
        book.Save(L"");  // a second save to the same file succeeds as well
    }
    const auto sheets = ReadSheets(ReadFile(file));
    ASSERT_EQ(sheets.size(), 1u);
    const std::vector<Row> expected = {
        DataRow("Время начала работы с упражнением", "07-March-2024 09:05", "String"),
        DataRow("Общее время работы с упражнением. с.", "42", "Number"),
        kEmptyRow,
        DataRow("Время начала работы с упражнением", "08-March-2024 10:00", "String"),
    };
    EXPECT_EQ(sheets[0].rows, expected);
}

TEST(Workbook, ANewPupilGetsANewWorksheetAfterTheExistingOnes)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    {
        IMWorkbook book(Wide(file), L"Иван");
        book.AddRow(L"a", L"1", L"Number");
        book.Save(L"");
    }
    {
        IMWorkbook book(Wide(file), L"Мария");
        book.AddRow(L"b", L"2", L"Number");
        book.Save(L"");
    }
    const auto sheets = ReadSheets(ReadFile(file));
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].name, "Иван");
    EXPECT_EQ(sheets[0].rows, (std::vector<Row>{DataRow("a", "1", "Number")}));
    EXPECT_EQ(sheets[1].name, "Мария");
    EXPECT_EQ(sheets[1].columnWidths, (std::vector<std::string>{"240", "96"}));
    EXPECT_EQ(sheets[1].rows, (std::vector<Row>{DataRow("b", "2", "Number")}));
}

TEST(Workbook, TextsAreNarrowedAndControlCharactersNeverReachTheFile)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    const std::wstring pupil = L"Петя \"Ас\" 中\x01\x1B";
    {
        IMWorkbook book(Wide(file), pupil);
        book.AddRow(L"Сказал \"да\"\x07", L"中\x0B文 ok", L"String");
        book.AddRow(L"tab\tand <&>", L"5", L"Number");
        book.Save(L"");
    }
    {
        IMWorkbook again(Wide(file), pupil);  // the same name finds the same worksheet
        again.AddEmptyRow();
        again.Save(L"");
    }
    const std::string xml = ReadFile(file);
    for (unsigned char byte : xml) {
        EXPECT_TRUE(byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r') << int(byte);
    }
    const auto sheets = ReadSheets(xml);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "Петя 'Ас' 中");
    const std::vector<Row> expected = {
        DataRow("Сказал 'да'", "?? ok", "String"),
        DataRow("tab\tand <&>", "5", "Number"),
        kEmptyRow,
    };
    EXPECT_EQ(sheets[0].rows, expected);
}

TEST(Workbook, SaveAsWritesAnotherFileAndKeepsItsOwnName)
{
    TempDir dir;
    const auto own = dir / "own.xls";
    const auto other = dir / "копия \"1\" 中.xls";
    IMWorkbook book(Wide(own), L"Иван");
    book.AddRow(L"a", L"1", L"Number");
    book.Save(Wide(other));
    EXPECT_FALSE(std::filesystem::exists(own));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_EQ(WidenString(book), Wide(own));
    book.Save(L"");
    EXPECT_EQ(ReadSheets(ReadFile(own))[0].rows.size(), 1u);
}

TEST(Workbook, ASaveThatCannotCompleteLeavesThePreviousFileIntact)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    IMWorkbook book(Wide(file), L"Иван");
    book.AddRow(L"first", L"1", L"Number");
    book.Save(L"");
    const std::string before = ReadFile(file);

    for (int i = 0; i < 500; ++i) book.AddRow(L"Время начала работы с упражнением", L"07-March-2024 09:05", L"String");
    // The disk fills up halfway through the new file.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{before.size() + 4096, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_THROW(book.Save(L""), std::runtime_error);
    limit.rlim_cur = RLIM_INFINITY;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(wbtest::FilesIn(dir.Path()), std::vector<std::string>{"stats.xls"}) << "no temporary file is left";

    EXPECT_THROW(book.Save(Wide(dir / "missing" / "stats.xls")), std::runtime_error);
    book.Save(L"");
    EXPECT_EQ(ReadSheets(ReadFile(file))[0].rows.size(), 501u);
}

TEST(Workbook, ADamagedFileIsSetAsideAndANewWorkbookBegins)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string ss = wbtest::kXmlnsSs;
    const Case cases[] = {
        {"truncated", "<?xml version=\"1.0\"?><Workbook" + ss + "><Worksheet ss:Name=\"Иван\"><Table><Row>"},
        {"empty", ""},  // the file a save about to write it makes first: taken for none, nothing set aside
        {"binary", std::string("\x00\xFF\x10garbage", 10)},
        {"entity bomb", EntityBomb()},
        {"nested too deep", "<Workbook>" + Repeated("<a>", 100000) + Repeated("</a>", 100000) + "</Workbook>"},
        {"deep inside a cell", "<Workbook><Worksheet><Table><Row><Cell><Data>" + Repeated("<b>", 60) +
                                   Repeated("</b>", 60) + "</Data></Cell></Row></Table></Worksheet></Workbook>"},
        {"worksheet in a row", "<Workbook" + ss + "><Worksheet ss:Name=\"a\"><Table><Row><Worksheet ss:Name=\"Иван\"/>"
                               "</Row></Table></Worksheet></Workbook>"},
        {"table beside the worksheets", "<Workbook><Table><Row/></Table></Workbook>"},
        {"row outside a table", "<Workbook" + ss + "><Worksheet ss:Name=\"Иван\"><Row/></Worksheet></Workbook>"},
        {"data outside a cell", "<Workbook><Worksheet><Table><Row><Data/></Row></Table></Worksheet></Workbook>"},
        {"a prefix bound to no namespace", "<Workbook><Worksheet ss:Name=\"Иван\"/></Workbook>"},
        {"prefixed table beside the worksheets", "<ss:Workbook" + ss + "><ss:Table/></ss:Workbook>"},
        {"workbook of another namespace", "<Workbook xmlns=\"urn:other\"><Worksheet/></Workbook>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / "stats.xls";
        wbtest::WriteFile(file, c.bytes);
        wbtest::WriteFile(dir / "stats.xls.damaged", "an earlier one");
        platform::DebugLog::Instance().Clear();

        IMWorkbook book(Wide(file), L"Иван");
        book.AddRow(L"a", L"1", L"Number");
        book.Save(L"");

        EXPECT_EQ(ReadFile(dir / "stats.xls.damaged"), "an earlier one");
        const std::wstring log = platform::DebugLog::Instance().Text();
        if (c.bytes.empty()) {
            EXPECT_FALSE(std::filesystem::exists(dir / "stats.xls.damaged.2"));
            EXPECT_EQ(log.find(L"is damaged"), std::wstring::npos) << platform::ToUtf8(log);
        } else {
            EXPECT_EQ(ReadFile(dir / "stats.xls.damaged.2"), c.bytes);
            EXPECT_NE(log.find(L"is damaged"), std::wstring::npos) << platform::ToUtf8(log);
            EXPECT_NE(log.find(L"stats.xls.damaged.2"), std::wstring::npos);
        }
        const auto sheets = ReadSheets(ReadFile(file));
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0].rows, (std::vector<Row>{DataRow("a", "1", "Number")}));
    }
}

TEST(Workbook, ExternalEntitiesAndDtdsAreNeverLoaded)
{
    TempDir dir;
    wbtest::WriteFile(dir / "secret.txt", "TOP-SECRET");
    wbtest::WriteFile(dir / "evil.dtd", "<!ENTITY leak SYSTEM \"file://" + (dir / "secret.txt").string() + "\">");
    const auto file = dir / "stats.xls";
    wbtest::WriteFile(file, "<?xml version=\"1.0\"?>\n"
                            "<!DOCTYPE Workbook SYSTEM \"file://" + (dir / "evil.dtd").string() + "\" [\n"
                            "  <!ENTITY inner SYSTEM \"file://" + (dir / "secret.txt").string() + "\">\n"
                            "]>\n"
                            "<Workbook" + wbtest::kXmlnsSs + "><Worksheet ss:Name=\"x\"><Table><Row><Cell>"
                            "<Data ss:Type=\"String\">&inner;"
                            "</Data></Cell></Row></Table></Worksheet></Workbook>");
    IMWorkbook book(Wide(file), L"Иван");
    book.Save(Wide(dir / "out.xls"));
    EXPECT_EQ(ReadFile(dir / "out.xls").find("TOP-SECRET"), std::string::npos);
}

TEST(Workbook, AWorkbookSavedByASpreadsheetProgramLoadsAsItIs)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    const std::string before =
        "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"" +
        std::string(wbtest::kXmlnsSs) + " xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n"
        " <Styles><Style ss:ID=\"Default\"><Font ss:FontName=\"Arial Cyr\"/></Style></Styles>\n"
        " <Worksheet ss:Name=\"Иван\"><Table><Row><Cell><Data ss:Type=\"String\" "
        "xmlns=\"http://www.w3.org/TR/REC-html40\"><B><I><Font html:Color=\"#FF0000\">a</Font></I></B></Data>"
        "<Comment><ss:Data><B>note</B></ss:Data></Comment></Cell><Cell><Data ss:Type=\"Number\">1</Data></Cell>"
        "</Row></Table>\n  <WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\"><Panes><Pane>"
        "<Number>3</Number><ActiveRow>2</ActiveRow></Pane></Panes></WorksheetOptions>\n </Worksheet>\n</Workbook>";
    wbtest::WriteFile(file, before);
    platform::DebugLog::Instance().Clear();
    {
        IMWorkbook book(Wide(file), L"Иван");
        book.AddRow(L"b", L"2", L"Number");
        book.Save(L"");
    }
    EXPECT_EQ(platform::DebugLog::Instance().Text(), L"");
    EXPECT_EQ(wbtest::FilesIn(dir.Path()), std::vector<std::string>{"stats.xls"});
    const std::string xml = ReadFile(file);
    EXPECT_NE(xml.find("<ActiveRow>2</ActiveRow>"), std::string::npos);
    EXPECT_NE(xml.find("<Comment><ss:Data><B>note</B></ss:Data></Comment>"), std::string::npos);
    const auto sheets = ReadSheets(xml);
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].rows.size(), 2u);
    EXPECT_EQ(sheets[0].rows[1], DataRow("b", "2", "Number"));
}

TEST(Workbook, AnExcelShapedWorkbookKeepsAllItHoldsInEverySpellingAndItsCountsStayTrue)
{
    for (const auto& spelling : wbtest::kExcelSpellings) {
        SCOPED_TRACE(spelling.name);
        TempDir dir;
        const auto file = dir / "stats.xls";
        wbtest::WriteFile(file, wbtest::ExcelWorkbook(spelling, false));
        platform::DebugLog::Instance().Clear();
        wbtest::RunThreePupils(file);

        EXPECT_EQ(platform::DebugLog::Instance().Text(), L"");
        EXPECT_EQ(wbtest::FilesIn(dir.Path()), std::vector<std::string>{"stats.xls"});
        // Everything from the root on, to the letter: what the runs did not write is untouched, and what they
        // wrote is spelled as the file spells it, in its place.
        const std::string root = std::string("<") + spelling.elementPrefix + "Workbook";
        const std::string expected = wbtest::ExcelWorkbook(spelling, true);
        const std::string xml = ReadFile(file);
        ASSERT_NE(xml.find(root), std::string::npos);
        EXPECT_EQ(xml.substr(xml.find(root)), expected.substr(expected.find(root)));
        EXPECT_NE(xml.find("<?mso-application progid=\"Excel.Sheet\"?>"), std::string::npos);
    }
}

TEST(Workbook, WhatTheWorkbookAddsIsSpelledAsTheFileSpellsIt)
{
    const std::string ss = "\"urn:schemas-microsoft-com:office:spreadsheet\"";
    const std::string columns =
        R"(<Column ss:AutoFitWidth="0" ss:Width="240"/><Column ss:AutoFitWidth="0" ss:Width="96"/>)";
    const auto row = [](const std::string& prefix, const std::string& attributePrefix) {
        const std::string p = prefix, a = attributePrefix;
        return "<" + p + "Row><" + p + "Cell><" + p + "Data " + a + ":Type=\"String\">a</" + p + "Data></" + p +
               "Cell><" + p + "Cell><" + p + "Data " + a + ":Type=\"Number\">1</" + p + "Data></" + p + "Cell></" +
               p + "Row>";
    };
    struct Case {
        const char* name;
        std::string before;
        std::string after;  // from the root on
        std::string meanwhile = {};  // what another program saved while the run was open, if anything
    };
    const Case cases[] = {
        {"no namespace at all", "<Workbook><Styles/></Workbook>",
         "<Workbook xmlns:ss=" + ss + "><Styles/><Worksheet ss:Name=\"Иван\"><Table>" + columns + row("", "ss") +
             "</Table></Worksheet></Workbook>"},
        {"no namespace at all, the pupil's sheet with unprefixed attributes",
         "<Workbook><Worksheet Name=\"Иван\"><Table ExpandedRowCount=\"1\"><Row><Cell><Data Type=\"String\">old"
             "</Data></Cell></Row></Table></Worksheet></Workbook>",
         "<Workbook xmlns:ss=" + ss + "><Worksheet Name=\"Иван\"><Table ExpandedRowCount=\"2\"><Row><Cell><Data "
             "Type=\"String\">old</Data></Cell></Row>" + row("", "ss") + "</Table></Worksheet></Workbook>"},
        {"the default namespace alone", "<Workbook xmlns=" + ss + "/>",
         "<Workbook xmlns=" + ss + " xmlns:ss=" + ss + "><Worksheet ss:Name=\"Иван\"><Table>" + columns +
             row("", "ss") + "</Table></Worksheet></Workbook>"},
        {"ss bound to another namespace", "<Workbook xmlns=" + ss + " xmlns:ss=\"urn:other\"/>",
         "<Workbook xmlns=" + ss + " xmlns:ss=\"urn:other\" xmlns:ss2=" + ss +
             "><Worksheet ss2:Name=\"Иван\"><Table><Column ss2:AutoFitWidth=\"0\" ss2:Width=\"240\"/>"
             "<Column ss2:AutoFitWidth=\"0\" ss2:Width=\"96\"/>" +
             row("", "ss2") + "</Table></Worksheet></Workbook>"},
        {"prefixed worksheets, tables in the default namespace",
         "<Workbook xmlns=" + ss + " xmlns:ss=" + ss +
             "><ss:Worksheet ss:Name=\"Иван\"><Table/></ss:Worksheet></Workbook>",
         "<Workbook xmlns=" + ss + " xmlns:ss=" + ss + "><ss:Worksheet ss:Name=\"Иван\"><Table>" + row("", "ss") +
             "</Table></ss:Worksheet></Workbook>"},
        {"a prefixed worksheet without a table",
         "<ss:Workbook xmlns:ss=" + ss + "><ss:Worksheet ss:Name=\"Иван\"><ss:Names/>"
             "<x:WorksheetOptions xmlns:x=\"urn:schemas-microsoft-com:office:excel\"/></ss:Worksheet></ss:Workbook>",
         "<ss:Workbook xmlns:ss=" + ss + "><ss:Worksheet ss:Name=\"Иван\"><ss:Names/><ss:Table>" + row("ss:", "ss") +
             "</ss:Table><x:WorksheetOptions xmlns:x=\"urn:schemas-microsoft-com:office:excel\"/></ss:Worksheet>"
             "</ss:Workbook>"},
        {"respelled by another program while the run was open",
         "<Workbook xmlns=" + ss + " xmlns:ss=" + ss + "><Worksheet ss:Name=\"Иван\"><Table/></Worksheet></Workbook>",
         "<ss:Workbook xmlns:ss=" + ss + "><ss:Worksheet ss:Name=\"Иван\"><ss:Table>" + row("ss:", "ss") +
             "</ss:Table></ss:Worksheet></ss:Workbook>",
         "<ss:Workbook xmlns:ss=" + ss + "><ss:Worksheet ss:Name=\"Иван\"><ss:Table/></ss:Worksheet></ss:Workbook>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / "stats.xls";
        wbtest::WriteFile(file, "<?xml version=\"1.0\"?>" + c.before);
        platform::DebugLog::Instance().Clear();
        {
            IMWorkbook book(Wide(file), L"Иван");
            book.AddRow(L"a", L"1", L"Number");
            if (!c.meanwhile.empty()) {
                wbtest::WriteFile(dir / "new.xls", "<?xml version=\"1.0\"?>" + c.meanwhile);
                std::filesystem::rename(dir / "new.xls", file);
            }
            book.Save(L"");
        }
        const std::string xml = ReadFile(file);
        const auto root = xml.find('<', xml.find("?>"));
        ASSERT_NE(root, std::string::npos);
        EXPECT_EQ(xml.substr(root), c.after);
        IMWorkbook again(Wide(file), L"Иван");  // and reads it back as a workbook
        EXPECT_EQ(platform::DebugLog::Instance().Text(), L"");
    }
}

TEST(Workbook, TheCountsATableDeclaresCoverTheRowsAdded)
{
    // Rows that show something, so that the rows added follow them.
    const auto shown = [](const std::string& attributes, const std::string& cell = "<Cell>") {
        return "<Row" + attributes + ">" + cell + "<Data ss:Type=\"String\">old</Data></Cell></Row>";
    };
    const std::string row = shown("");
    struct Case {
        const char* name;
        std::string counts;
        std::string rows;
        std::string after;
    };
    const Case cases[] = {
        {"rows one after another", R"(ss:ExpandedColumnCount="2" ss:ExpandedRowCount="2")", row + row,
         R"(ss:ExpandedColumnCount="2" ss:ExpandedRowCount="3")"},
        {"rows placed by index", R"(ss:ExpandedRowCount="7")", shown(R"( ss:Index="4")") + row + shown(R"( ss:Index="7")"),
         R"(ss:ExpandedRowCount="8")"},
        {"a row spanning the ones below", R"(ss:ExpandedRowCount="6")", shown(R"( ss:Index="2" ss:Span="4")"),
         R"(ss:ExpandedRowCount="7")"},
        {"a count already short", R"(ss:ExpandedRowCount="1")", row + row + row, R"(ss:ExpandedRowCount="4")"},
        {"a larger count", R"(ss:ExpandedRowCount="10")", row, R"(ss:ExpandedRowCount="10")"},
        {"a count beyond the sheet's last row", R"(ss:ExpandedRowCount="1048580")", row, R"(ss:ExpandedRowCount="2")"},
        {"one column", R"(ss:ExpandedColumnCount="1" ss:ExpandedRowCount="1")", row,
         R"(ss:ExpandedColumnCount="2" ss:ExpandedRowCount="2")"},
        {"cells placed and merged further right, the count short", R"(ss:ExpandedColumnCount="1")",
         shown("", R"(<Cell ss:Index="2" ss:MergeAcross="2">)") + shown("", R"(<Cell ss:Index="3">)"),
         R"(ss:ExpandedColumnCount="4")"},
        {"columns declared further right than any cell", R"(ss:ExpandedColumnCount="1")",
         R"(<Column/><Column ss:Index="3" ss:Span="1"/>)", R"(ss:ExpandedColumnCount="4")"},
        {"no counts", "", row, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / "stats.xls";
        wbtest::WriteFile(file, "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"" +
                                    std::string(wbtest::kXmlnsSs) + "><Worksheet ss:Name=\"Иван\"><Table " +
                                    c.counts + ">" + c.rows + "</Table></Worksheet></Workbook>");
        {
            IMWorkbook book(Wide(file), L"Иван");
            book.AddRow(L"a", L"1", L"Number");
            book.Save(L"");
        }
        const std::string xml = ReadFile(file);
        const std::string table = c.after.empty() ? "<Table>" : "<Table " + c.after + ">";
        EXPECT_NE(xml.find(table + c.rows + "<Row><Cell>"), std::string::npos) << xml;
    }
}

TEST(Workbook, EveryPupilGetsAWorksheetOfTheirOwnUnderANameSpreadsheetsAccept)
{
    struct Case {
        const wchar_t* pupil;
        const char* sheet;
    };
    // Full-width forms stand in for what sheet names refuse, and a pupil's own full-width form is marked.
    const Case cases[] = {
        {L"Иван Петров", "Иван Петров"},
        {L"Петя \"Ас\" Иванов", "Петя 'Ас' Иванов"},
        {L"中文名字", "中文名字"},
        {L"日本語名", "日本語名"},
        {L"Łukasz", "Łukasz"},
        {L"?ukasz", "？ukasz"},
        {L"？ukasz", "～？ukasz"},
        {L"'Маша'", "＇Маша＇"},
        {L"＇Маша＇", "～＇Маша～＇"},
        {L"3/А: [Вася]*\\", "3／А： ［Вася］＊＼"},
        {L"～", "～～"},
        {L"", "～"},
        {L"😀\x01", "😀"},
    };
    TempDir dir;
    const auto file = dir / "stats.xls";
    for (int run = 0; run < 2; ++run) {
        for (const auto& c : cases) {
            IMWorkbook book(Wide(file), c.pupil);
            book.AddRow(L"run", std::to_wstring(run), L"Number");
            book.Save(L"");
        }
    }
    const auto sheets = ReadSheets(ReadFile(file));
    ASSERT_EQ(sheets.size(), std::size(cases));
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        SCOPED_TRACE(cases[i].sheet);
        EXPECT_EQ(sheets[i].name, cases[i].sheet);
        EXPECT_EQ(sheets[i].rows, (std::vector<Row>{DataRow("run", "0", "Number"), DataRow("run", "1", "Number")}));
    }
}

// Spreadsheet programs take names that differ only in case for one sheet (gnumeric shows one of them, Excel allows no
// two), and a space typed after a name cannot be seen: such a name continues the sheet that is there. A file from
// before that holds two such sheets keeps both, and the pupil continues the one spelled as typed.
TEST(Workbook, ANameThatLooksLikeAnExistingSheetsContinuesItWhateverItsCaseAndSpaces)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    // "Лена " as earlier versions wrote a name typed with a space after it.
    const char* before[] = {"Аня", "Ёлкина", "Petya", "ŁUKASZ", "Оля", "оля", "ГАЛИНА ҐЇЄ", "Лена ", "ÀÖØÞ", "a×b"};
    std::string xml = "<?xml version=\"1.0\"?><Workbook" + std::string(wbtest::kXmlnsSs) + ">";
    for (const char* name : before) {
        xml += std::string("<Worksheet ss:Name=\"") + name + "\"><Table><Row><Cell><Data ss:Type=\"String\">old" +
               "</Data></Cell></Row></Table></Worksheet>";
    }
    wbtest::WriteFile(file, xml + "</Workbook>");
    struct Case {
        const wchar_t* typed;
        const char* sheet;  // the sheet that takes the row
    };
    const Case cases[] = {
        {L"аня", "Аня"},
        {L"Аня ", "Аня"},
        {L"  АНЯ\u00A0", "Аня"},
        {L"ёлкина", "Ёлкина"},
        {L"PETYA", "Petya"},
        {L"łukasz", "ŁUKASZ"},
        {L"àöøþ", "ÀÖØÞ"},
        {L"A÷B", "A÷B"},
        {L"Лена", "Лена "},
        {L"галина ґїє", "ГАЛИНА ҐЇЄ"},
        {L"оля", "оля"},
        {L"Оля", "Оля"},
        {L"ОЛЯ", "Оля"},
        {L"Вера ", "Вера"},
        {L"вера", "Вера"},
        {L"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
        {L"абвгдежзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
        {L"Анна", "Анна"},
        {L"Straße", "Straße"},
    };
    std::map<std::string, std::vector<std::string>> expected;
    std::vector<std::string> names(std::begin(before), std::end(before));
    for (const char* name : before) expected[name] = {"old"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (expected.count(cases[i].sheet) == 0) names.push_back(cases[i].sheet);
        expected[cases[i].sheet].push_back("row " + std::to_string(i));
        IMWorkbook book(Wide(file), cases[i].typed);
        book.AddRow(L"row " + std::to_wstring(i), L"1", L"Number");
        book.Save(L"");
    }
    const auto sheets = ReadSheets(ReadFile(file));
    std::vector<std::string> written;
    for (const auto& sheet : sheets) {
        written.push_back(sheet.name);
        std::vector<std::string> firstColumn;
        for (const auto& row : sheet.rows) firstColumn.push_back(row.at(0).second);
        EXPECT_EQ(firstColumn, expected[sheet.name]) << sheet.name;
    }
    EXPECT_EQ(written, names);
}

TEST(Workbook, APupilsWorksheetFromAnEarlierVersionIsFoundOnlyWhenItCannotBeAnothers)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    // Earlier versions kept refused characters and turned characters outside the Cyrillic code page into '?'.
    std::string xml = "<?xml version=\"1.0\"?><Workbook" + std::string(wbtest::kXmlnsSs) + ">";
    for (const char* name : {"'Маша'", "3/А", "????", "?ukasz", "Иван"}) {
        xml += std::string("<Worksheet ss:Name=\"") + name + "\"><Table><Row><Cell><Data ss:Type=\"String\">old " +
               name + "</Data></Cell></Row></Table></Worksheet>";
    }
    wbtest::WriteFile(file, xml + "</Workbook>");
    for (const wchar_t* pupil : {L"\"Маша\"", L"3/А", L"中文名字", L"Łukasz", L"?ukasz", L"Иван"}) {
        IMWorkbook book(Wide(file), pupil);
        book.AddRow(L"new", L"1", L"Number");
        book.Save(L"");
    }
    const auto sheets = ReadSheets(ReadFile(file));
    const Row newRow = DataRow("new", "1", "Number");
    const auto old = [](const std::string& name) { return Row{{"String", "old " + name}}; };
    const std::vector<std::pair<std::string, std::vector<Row>>> expected = {
        {"＇Маша＇", {old("'Маша'"), newRow}},
        {"3／А", {old("3/А"), newRow}},
        {"????", {old("????")}},
        {"?ukasz", {old("?ukasz")}},
        {"Иван", {old("Иван"), newRow}},
        {"中文名字", {newRow}},
        {"Łukasz", {newRow}},
        {"？ukasz", {newRow}},
    };
    ASSERT_EQ(sheets.size(), expected.size());
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        EXPECT_EQ(sheets[i].name, expected[i].first);
        EXPECT_EQ(sheets[i].rows, expected[i].second) << expected[i].first;
    }
}

TEST(Workbook, FolderAndFileNamesOutsideTheCodePageAreKept)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "żółw");
    const auto file = dir / "żółw" / "Игра «中» \"1\".xls";
    {
        IMWorkbook book(Wide(file), L"Иван");
        book.AddRow(L"a", L"1", L"Number");
        book.Save(L"");
        EXPECT_EQ(WidenString(book), Wide(file));
    }
    {
        IMWorkbook book(Wide(file), L"Иван");
        book.AddRow(L"b", L"2", L"Number");
        book.Save(L"");
    }
    EXPECT_EQ(wbtest::FilesIn(dir / "żółw"), std::vector<std::string>{"Игра «中» \"1\".xls"});
    const auto sheets = ReadSheets(ReadFile(file));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].rows.size(), 2u);
}
