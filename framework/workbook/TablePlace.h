// Where the rows, cells and columns of a Table stand: each follows the one before it unless ss:Index places it,
// and ss:Span or ss:MergeAcross stretch it.
#pragma once

#include <optional>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace workbook {

// The last row a sheet has; spreadsheet programs refuse a file that places one beyond it.
inline constexpr long long kLastRow = 1'048'576;

// A whole number written in decimal digits alone, capped far beyond any sheet; nothing for anything else.
std::optional<long long> Whole(const char16_t* text);

// Where an element placed after one that ended at `previous` ends; its stretch attribute (null for none) adds to it.
long long Place(const xercesc::DOMElement* element, long long previous, const char16_t* stretch);

}  // namespace workbook
