// Whether a parsed document has the shape the workbook relies on before anything reads or writes it.
#pragma once

#include <string>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
XERCES_CPP_NAMESPACE_END

namespace workbook {

// Deeper documents would overflow the stack of the recursive writer; a workbook needs six levels.
inline constexpr int kMaxDepth = 64;

// Empty when the root is a Workbook, no element lies deeper than kMaxDepth levels and every Worksheet, Table,
// Row, Cell and Data stands in a Workbook, Worksheet, Table, Row and Cell (or Comment) respectively, all
// SpreadsheetML elements of any prefix (see SpreadsheetXml.h); otherwise what is wrong.
std::string ShapeFault(const xercesc::DOMDocument& document);

}  // namespace workbook
