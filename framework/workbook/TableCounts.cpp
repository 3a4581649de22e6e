#include "framework/workbook/TableCounts.h"

#include <algorithm>
#include <limits>
#include <string>

#include <xercesc/dom/DOM.hpp>

#include "framework/workbook/SpreadsheetXml.h"
#include "framework/workbook/TablePlace.h"

using namespace xercesc;

namespace workbook {

namespace {

void Cover(DOMElement* table, const char16_t* count, long long extent, long long most)
{
    const std::optional<long long> declared = Whole(ss::Attribute(table, count));
    if (declared.has_value() && *declared >= extent && *declared <= std::max(extent, most)) return;
    const std::string digits = std::to_string(extent);
    ss::SetAttribute(table, count, std::u16string(digits.begin(), digits.end()).c_str());
}

}  // namespace

void CoverTableCounts(DOMElement* table)
{
    const bool rowsDeclared = ss::Attribute(table, u"ExpandedRowCount") != nullptr;
    const bool columnsDeclared = ss::Attribute(table, u"ExpandedColumnCount") != nullptr;
    if (!rowsDeclared && !columnsDeclared) return;

    long long columns = 0;
    if (columnsDeclared) {
        for (const DOMElement* column = ss::FirstChild(table, u"Column"); column != nullptr;
             column = ss::NextSibling(column, u"Column")) {
            columns = Place(column, columns, u"Span");
        }
    }
    long long rows = 0;
    for (const DOMElement* row = ss::FirstChild(table, u"Row"); row != nullptr; row = ss::NextSibling(row, u"Row")) {
        rows = Place(row, rows, u"Span");
        if (!columnsDeclared) continue;
        long long cell = 0;
        for (const DOMElement* c = ss::FirstChild(row, u"Cell"); c != nullptr; c = ss::NextSibling(c, u"Cell")) {
            cell = Place(c, cell, u"MergeAcross");
        }
        columns = std::max(columns, cell);
    }
    if (rowsDeclared) Cover(table, u"ExpandedRowCount", rows, kLastRow);
    if (columnsDeclared) Cover(table, u"ExpandedColumnCount", columns, std::numeric_limits<long long>::max());
}

}  // namespace workbook
