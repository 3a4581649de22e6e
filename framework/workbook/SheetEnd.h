// Where a sheet's rows end: after its last row that shows something, within the sheet's last row. Spreadsheet
// programs write a sheet with a formatted column down to the sheet's last row, and an earlier version of this
// program put rows beyond that, where no spreadsheet program reads them.
#pragma once

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace workbook {

// A row shows something when any cell of it holds anything (data, a comment, a name); a row of empty cells is
// merely formatted. Rows placed beyond the sheet's last row move up to follow the last row within it that shows something, and the
// empty rows after the table's last row that shows something are let go, but for the first one right after it
// (where a run of the pupil ends). One walk over the table, another when rows moved. Whether any row moved or went.
bool EndAfterLastShownRow(xercesc::DOMElement* table);

// Where the table's last row ends (0 for none).
long long LastRowPlace(const xercesc::DOMElement* table);

}  // namespace workbook
