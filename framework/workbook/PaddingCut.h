// A table's padding cut out of a file's bytes before they are parsed: spreadsheet programs write a sheet with a
// formatted column down to the sheet's last row, hundreds of thousands of empty rows that would cost the parser far
// more than the rest of the file.
#pragma once

#include <string>
#include <string_view>

namespace workbook {

// Where the rows at the end of a table up to its end tag are all empty (no cell holds anything), a run of
// byte-identical ones among them keeps its first: the workbook lets the empty rows after a table's last row with
// data go anyway, but for the first one. The same holds for empty rows up to one at the sheet's last row (1048576),
// after which an earlier version put rows: they move up over them. Only a file that names the sheet's last row is
// looked at. Comments, CDATA sections and processing instructions are passed over. True with the shorter bytes in
// `cut`; false, and `cut` untouched, when there is nothing to cut. Text in an encoding that is not a superset of
// ASCII (UTF-16) is left alone.
bool CutPadding(std::string_view bytes, std::string& cut);

}  // namespace workbook
