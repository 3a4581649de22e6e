// Files of the formats that the workbook cannot add to, known by their first bytes, so that a statistics file a
// spreadsheet program saved in one of them is kept rather than taken for a damaged workbook.
#pragma once

#include <string>
#include <string_view>

namespace workbook {

// Why a file that begins with these bytes cannot take the rows ("it is in another spreadsheet format (...), ..."),
// or empty when they may begin a SpreadsheetML workbook, whole or cut short, or are no text of any kind: a binary
// compound document or ZIP package, text that is no XML (CSV, plain text, HTML), or XML whose root element is no
// Workbook (flat OpenDocument, XHTML). Only the start of the file up to its root element is looked at.
std::string OtherFormatFault(std::string_view bytes);

}  // namespace workbook
