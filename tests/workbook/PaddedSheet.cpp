#include "PaddedSheet.h"

namespace wbtest {

std::string PaddedWorkbook(const std::string& lastCells, const std::string& pastEnd, int padding,
                           const std::string& paddingRow)
{
    std::string xml =
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        "\n"
        R"(<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" )"
        R"(xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"><Styles><Style ss:ID="co1"><Font ss:Bold="1"/>)"
        R"(</Style></Styles><ss:Worksheet ss:Name="Аня"><Table ss:StyleID="ta1">)";
    xml += kPaddedColumns;
    xml += kPaddedRun;
    xml.reserve(xml.size() + padding * paddingRow.size() + 1000);
    for (int i = 0; i < padding; ++i) xml += paddingRow;
    xml += R"(<Row ss:Index="1048576" ss:Height="12.816">)" + lastCells + "</Row>" + pastEnd;
    return xml + "</Table><x:WorksheetOptions xmlns:x=\"urn:schemas-microsoft-com:office:excel\"/></ss:Worksheet>"
                 "</Workbook>";
}

}  // namespace wbtest
