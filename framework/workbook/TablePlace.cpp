#include "framework/workbook/TablePlace.h"

#include <algorithm>

#include <xercesc/dom/DOMElement.hpp>

#include "framework/workbook/SpreadsheetXml.h"

namespace workbook {

namespace {

// Beyond what any spreadsheet holds, and far from overflowing the sums below.
constexpr long long kMost = 1'000'000'000;

}  // namespace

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

long long Place(const xercesc::DOMElement* element, long long previous, const char16_t* stretch)
{
    // Most rows and cells are placed by the one before them alone.
    if (!element->hasAttributes()) return std::min(previous + 1, kMost);
    long long place = std::max(previous + 1, Whole(ss::Attribute(element, u"Index")).value_or(previous + 1));
    if (stretch != nullptr) place += Whole(ss::Attribute(element, stretch)).value_or(0);
    return std::min(place, kMost);
}

}  // namespace workbook
