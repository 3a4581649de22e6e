// A pupil's sheet as LibreOffice Calc saves it once a column was formatted: the rows down to the sheet's last one.
#pragma once

#include <string>

namespace wbtest {

// The pupil's run in Calc's spelling (a row of data and its empty row).
inline constexpr const char* kPaddedRun =
    R"(<Row ss:Height="12.816"><Cell><Data ss:Type="String">old</Data></Cell><Cell><Data ss:Type="Number">1</Data>)"
    R"(</Cell></Row><Row ss:Height="12.816"><Cell ss:Index="2"/></Row>)";
// The formatted columns, which stay as they are.
inline constexpr const char* kPaddedColumns =
    R"(<Column ss:StyleID="co1" ss:Width="64.008"/><Column ss:Width="64.008"/>)";

// An empty formatted row as Calc writes it below the last one with data.
inline constexpr const char* kPaddingRow = R"(<Row ss:Height="12.816"><Cell ss:Index="2"/></Row>)";

// A workbook whose sheet "Аня" holds kPaddedRun, then that many padding rows and one at row 1048576 holding
// lastCells; pastEnd are rows after it, as an earlier version put them.
std::string PaddedWorkbook(const std::string& lastCells = R"(<Cell ss:Index="2"/>)", const std::string& pastEnd = "",
                           int padding = 300, const std::string& paddingRow = kPaddingRow);

}  // namespace wbtest
