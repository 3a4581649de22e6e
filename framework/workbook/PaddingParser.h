// The DOM parser of statistics files, which keeps a sheet padded down to its last row as small as a short one.
#pragma once

#include <cstddef>
#include <vector>

#include <xercesc/parsers/XercesDOMParser.hpp>

namespace workbook {

// An empty row that repeats the one before it is dropped while it is read and counted on that one; the copies
// come back only when a row that shows something follows within the sheet. Spreadsheet programs pad a sheet with
// a formatted column so, hundreds of thousands of rows after its last one with data, which then are let go.
class PaddingParser final : public xercesc::XercesDOMParser {
public:
    PaddingParser() = default;

    void startDocument() override;
    void endElement(const xercesc::XMLElementDecl& decl, unsigned int uriId, bool isRoot,
                    const XMLCh* prefix) override;

private:
    struct Run {
        xercesc::DOMElement* row;
        std::size_t copies;
    };
    const xercesc::DOMNode* m_table = nullptr;
    std::vector<Run> m_runs;  // the empty rows of m_table since its last row that shows something
    long long m_place = 0;    // where m_table's last row read ends, its dropped copies counted
};

}  // namespace workbook
