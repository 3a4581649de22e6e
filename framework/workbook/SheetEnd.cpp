#include "framework/workbook/SheetEnd.h"

#include <cstddef>
#include <vector>

#include <xercesc/dom/DOM.hpp>

#include "framework/workbook/SpreadsheetXml.h"
#include "framework/workbook/TablePlace.h"

using namespace xercesc;

namespace workbook {

namespace {

struct PlacedRow {
    DOMElement* row;
    long long first;
    long long last;
};

bool ShowsSomething(const DOMElement* row)
{
    for (const DOMElement* child = row->getFirstElementChild(); child != nullptr;
         child = child->getNextElementSibling()) {
        if (!ss::Is(child, u"Cell") || child->getFirstElementChild() != nullptr) return true;
    }
    return false;
}

std::vector<PlacedRow> Rows(DOMElement* table)
{
    std::vector<PlacedRow> rows;
    long long last = 0;
    for (DOMElement* row = ss::FirstChild(table, u"Row"); row != nullptr; row = ss::NextSibling(row, u"Row")) {
        const long long first = Place(row, last, nullptr);
        last = Place(row, last, u"Span");
        rows.push_back({row, first, last});
    }
    return rows;
}

bool Blank(const DOMNode* node)
{
    if (node == nullptr || node->getNodeType() != DOMNode::TEXT_NODE) return false;
    for (const XMLCh* c = node->getNodeValue(); *c != 0; ++c) {
        if (*c != u' ' && *c != u'\t' && *c != u'\n' && *c != u'\r') return false;
    }
    return true;
}

// The row, with the line break that set it on a line of its own.
void LetGo(DOMElement* row)
{
    DOMNode* parent = row->getParentNode();
    if (DOMNode* before = row->getPreviousSibling(); Blank(before)) parent->removeChild(before)->release();
    parent->removeChild(row)->release();
}

// The empty rows at the end of rows[0, end), but for the first one right after the last that shows something. Only
// the rows from the end back to that one are looked into: a school year's sheets are long.
bool LetGoEmptyTail(const std::vector<PlacedRow>& rows, std::size_t end)
{
    std::size_t from = end;
    while (from > 0 && !ShowsSomething(rows[from - 1].row)) --from;
    if (from > 0 && from < end && rows[from].first == rows[from - 1].last + 1 && rows[from].last == rows[from].first) {
        ++from;
    }
    for (std::size_t i = from; i < end; ++i) LetGo(rows[i].row);
    return from < end;
}

}  // namespace

bool EndAfterLastShownRow(DOMElement* table)
{
    const std::vector<PlacedRow> rows = Rows(table);
    std::size_t within = rows.size();
    while (within > 0 && rows[within - 1].last > kLastRow) --within;
    const bool letGo = LetGoEmptyTail(rows, within);
    if (within == rows.size()) return letGo;
    for (std::size_t i = within; i < rows.size(); ++i) ss::RemoveAttribute(rows[i].row, u"Index");
    const std::vector<PlacedRow> moved = Rows(table);
    LetGoEmptyTail(moved, moved.size());
    return true;
}

long long LastRowPlace(const DOMElement* table)
{
    long long last = 0;
    for (const DOMElement* row = ss::FirstChild(table, u"Row"); row != nullptr; row = ss::NextSibling(row, u"Row")) {
        last = Place(row, last, u"Span");
    }
    return last;
}

}  // namespace workbook
