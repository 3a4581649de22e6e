#include "framework/workbook/TableCounts.h"

#include <algorithm>
#include <optional>
#include <string>

#include <xercesc/dom/DOM.hpp>

#include "framework/workbook/SpreadsheetXml.h"

using namespace xercesc;

namespace workbook {

namespace {

// Beyond what any spreadsheet holds, and far from overflowing the sums below.
constexpr long long kMost = 1'000'000'000;

std::optional<long long> Whole(const char16_t* text)
{
    if (text == nullptr || *text == 0) return std::nullopt;
    long long value = 0;
    for (; *text != 0; ++text) {
        if (*text < u'0' || *text > u'9') return std::nullopt;
        value = std::min(kMost, value * 10 + (*text - u'0'));
    }
    return value;
}

// Where an element placed one after another ends: ss:Index moves it, and the stretch attribute adds to it.
long long Place(const DOMElement* element, long long previous, const char16_t* stretch)
{
    long long place = std::max(previous + 1, Whole(ss::Attribute(element, u"Index")).value_or(previous + 1));
    if (stretch != nullptr) place += Whole(ss::Attribute(element, stretch)).value_or(0);
    return std::min(place, kMost);
}

void Cover(DOMElement* table, const char16_t* count, long long extent)
{
    const std::optional<long long> declared = Whole(ss::Attribute(table, count));
    if (declared.has_value() && *declared >= extent) return;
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
    if (rowsDeclared) Cover(table, u"ExpandedRowCount", rows);
    if (columnsDeclared) Cover(table, u"ExpandedColumnCount", columns);
}

}  // namespace workbook
