#include "framework/workbook/PaddingParser.h"

#include <xercesc/dom/DOM.hpp>

#include "framework/workbook/SheetEnd.h"
#include "framework/workbook/SpreadsheetXml.h"
#include "framework/workbook/TablePlace.h"

using namespace xercesc;

namespace workbook {

void PaddingParser::startDocument()
{
    XercesDOMParser::startDocument();
    m_table = nullptr;
    m_runs.clear();
    m_place = 0;
}

void PaddingParser::endElement(const XMLElementDecl& decl, unsigned int uriId, bool isRoot, const XMLCh* prefix)
{
    XercesDOMParser::endElement(decl, uriId, isRoot, prefix);
    // The element just read is the current node now, and its parent the current parent.
    DOMNode* node = getCurrentNode();
    DOMNode* table = node != nullptr ? node->getParentNode() : nullptr;
    if (!ss::Is(node, u"Row") || !ss::Is(table, u"Table")) return;
    auto* row = static_cast<DOMElement*>(node);
    if (table != m_table) {
        m_table = table;
        m_runs.clear();
        m_place = 0;
    }
    m_place = Place(row, m_place, u"Span");
    if (!ShowsSomething(row)) {
        if (!m_runs.empty() && row->getPreviousElementSibling() == m_runs.back().row &&
            row->isEqualNode(m_runs.back().row)) {
            ++m_runs.back().copies;
            setCurrentNode(table);
            LetGo(row);
            return;
        }
        m_runs.push_back({row, 0});
        return;
    }
    // Rows beyond the sheet's end move up to the rows that show something at the save, over the copies.
    if (m_place <= kLastRow) {
        for (const Run& run : m_runs) {
            for (std::size_t i = 0; i < run.copies; ++i) {
                table->insertBefore(run.row->cloneNode(true), run.row->getNextSibling());
            }
        }
    }
    m_runs.clear();
}

}  // namespace workbook
