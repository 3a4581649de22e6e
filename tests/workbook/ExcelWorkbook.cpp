#include "ExcelWorkbook.h"

#include "WorkbookSupport.h"
#include "framework/workbook/IMWorkbook.h"

namespace wbtest {

const std::vector<ExcelSpelling> kExcelSpellings = {
    {"default namespace", "", "ss"},
    {"ss prefix", "ss:", "ss"},
    {"own prefix", "t:", "t"},
};

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// "§" stands for the elements' prefix, "ss:" for the attributes'. A comment's Data is spelled with the
// attributes' prefix, as its default namespace is HTML's. Attributes stand in the order of their names, in which
// the XML library keeps and writes them.
constexpr const char* kWorkbook = R"(<?xml version="1.0"?>
<?mso-application progid="Excel.Sheet"?>
<§Workbook {declarations}>
 <DocumentProperties xmlns="urn:schemas-microsoft-com:office:office">
  <Author>Учитель</Author>
  <Created>2024-03-07T09:00:00Z</Created>
  <Version>11.9999</Version>
 </DocumentProperties>
 <ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel">
  <WindowHeight>8700</WindowHeight>
  <ProtectStructure>False</ProtectStructure>
 </ExcelWorkbook>
 <§Styles>
  <§Style ss:ID="Default" ss:Name="Normal">
   <§Alignment ss:Vertical="Bottom"/>
   <§Font ss:FontName="Arial Cyr" x:CharSet="204"/>
  </§Style>
  <§Style ss:ID="s21">
   <§Font ss:Bold="1"/>
  </§Style>
 </§Styles>
 <§Names>
  <§NamedRange ss:Name="Оценки" ss:RefersTo="=Иван!R1C3:R5C3"/>
 </§Names>
 <§Worksheet ss:Name="Иван">
  <§Names>
   <§NamedRange ss:Name="Print_Titles" ss:RefersTo="=Иван!R1"/>
  </§Names>
  <§Table ss:ExpandedColumnCount="3" ss:ExpandedRowCount="{rows}" x:FullColumns="1" x:FullRows="1">
   <§Column ss:AutoFitWidth="0" ss:Width="240"/>
   <§Column ss:AutoFitWidth="0" ss:Width="96"/>
   <§Row>
    <§Cell><§Data ss:Type="String">Время</§Data></§Cell>
    <§Cell><§Data ss:Type="Number">42</§Data></§Cell>
    <§Cell ss:StyleID="s21"><§Data ss:Type="Number">5</§Data><§Comment ss:Author="Учитель">)"
R"(<ss:Data xmlns="http://www.w3.org/TR/REC-html40"><B>)"
R"(<Font html:Color="#000000" html:Face="Tahoma" html:Size="8" x:CharSet="204">Молодец</Font></B>)"
R"(</ss:Data></§Comment></§Cell>
   </§Row>
   <§Row ss:Index="3">
    <§Cell ss:MergeAcross="1" ss:StyleID="s21"><§Data ss:Type="String">Итог</§Data></§Cell>
   </§Row>
   <§Row ss:Index="5">
    <§Cell ss:Index="3"><§Data ss:Type="Number">4</§Data></§Cell>
   </§Row>
  {ivan}</§Table>
  <WorksheetOptions xmlns="urn:schemas-microsoft-com:office:excel">
   <Selected/>
   <Panes>
    <Pane>
     <Number>3</Number>
     <ActiveRow>4</ActiveRow>
    </Pane>
   </Panes>
   <ProtectObjects>False</ProtectObjects>
  </WorksheetOptions>
 </§Worksheet>
 <§Worksheet ss:Name="Мария">
  {maria}<WorksheetOptions xmlns="urn:schemas-microsoft-com:office:excel">
   <ProtectObjects>False</ProtectObjects>
  </WorksheetOptions>
 </§Worksheet>
 <§Worksheet ss:Name="Журнал">
  <§Table ss:ExpandedColumnCount="1" ss:ExpandedRowCount="1" x:FullColumns="1" x:FullRows="1">
   <§Row>
    <§Cell><§Data ss:Type="String">Четверть 3</§Data></§Cell>
   </§Row>
  </§Table>
 </§Worksheet>{petya}
</§Workbook>)";

constexpr const char* kColumns =
    R"(<§Column ss:AutoFitWidth="0" ss:Width="240"/><§Column ss:AutoFitWidth="0" ss:Width="96"/>)";

std::string PupilsRow(const std::string& pupil, int value)
{
    return R"(<§Row><§Cell><§Data ss:Type="String">)" + pupil + R"(</§Data></§Cell><§Cell><§Data ss:Type="Number">)" +
           std::to_string(value) + "</§Data></§Cell></§Row>";
}

}  // namespace

std::string ExcelWorkbook(const ExcelSpelling& spelling, bool afterRuns)
{
    std::string xml = kWorkbook;
    ReplaceAll(xml, "{rows}", afterRuns ? "6" : "5");
    ReplaceAll(xml, "{ivan}", afterRuns ? PupilsRow("Иван", 1) : "");
    ReplaceAll(xml, "{maria}", afterRuns ? "<§Table>" + PupilsRow("Мария", 2) + "</§Table>" : "");
    ReplaceAll(xml, "{petya}", afterRuns ? R"(<§Worksheet ss:Name="Петя"><§Table>)" + std::string(kColumns) +
                                               PupilsRow("Петя", 3) + "</§Table></§Worksheet>"
                                         : "");
    // The XML library writes the default namespace that a prefixed element declares again on its children: the
    // same meaning in other words.
    if (afterRuns) ReplaceAll(xml, "<B>", R"(<B xmlns="http://www.w3.org/TR/REC-html40">)");
    const std::string elementPrefix = spelling.elementPrefix;
    const std::string attributePrefix = spelling.attributePrefix;
    const std::string spreadsheet = "\"urn:schemas-microsoft-com:office:spreadsheet\"";
    const std::string html = "xmlns:html=\"http://www.w3.org/TR/REC-html40\"";
    const std::string office = "xmlns:o=\"urn:schemas-microsoft-com:office:office\"";
    const std::string excel = "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"";
    // The root's own namespace is declared first, as the XML library writes it.
    ReplaceAll(xml, "{declarations}",
               elementPrefix.empty()
                   ? "xmlns=" + spreadsheet + " " + html + " " + office + " xmlns:ss=" + spreadsheet + " " + excel
                   : "xmlns:" + attributePrefix + "=" + spreadsheet + " " + html + " " + office + " " + excel);
    ReplaceAll(xml, "§", elementPrefix);
    ReplaceAll(xml, "ss:", attributePrefix + ":");
    return xml;
}

void RunThreePupils(const std::filesystem::path& file)
{
    int value = 0;
    for (const wchar_t* pupil : {L"Иван", L"Мария", L"Петя"}) {
        IMWorkbook book(Wide(file), pupil);
        book.AddRow(pupil, std::to_wstring(++value), L"Number");
        book.Save(L"");
    }
}

}  // namespace wbtest
