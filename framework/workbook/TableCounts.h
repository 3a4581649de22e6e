// The row and column counts a Table may declare, kept covering its rows as rows are added.
#pragma once

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace workbook {

// Raises each count the table declares (ss:ExpandedRowCount, ss:ExpandedColumnCount) to the extent its rows,
// cells and columns reach: spreadsheet programs refuse a table whose count is short. ss:Index places a row, cell
// or column, ss:Span and ss:MergeAcross stretch it; a larger count stays unless it lies beyond the sheet's end (an
// earlier version raised it so), a missing one is not added. One walk over the table.
void CoverTableCounts(xercesc::DOMElement* table);

}  // namespace workbook
