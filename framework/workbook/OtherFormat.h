// Spreadsheet files of the formats that the workbook cannot add to, known by their first bytes, so that a
// statistics file a spreadsheet program saved in one of them is kept rather than taken for a damaged workbook.
#pragma once

#include <string>
#include <string_view>

namespace workbook {

// Why a file that begins with these bytes cannot take the rows ("it is in another spreadsheet format (...), ..."),
// or empty when they do not begin as another spreadsheet format.
std::string OtherFormatFault(std::string_view bytes);

}  // namespace workbook
