#include "framework/workbook/WorkbookShape.h"

#include <vector>

#include <xercesc/dom/DOM.hpp>

#include "framework/workbook/SpreadsheetXml.h"

using namespace xercesc;

namespace workbook {

namespace {

// The SpreadsheetML elements the workbook reads and the ones each may stand in; no parent means the root. A
// Data also holds a cell's comment. Elements of other namespaces (options, HTML in a comment) may be anywhere.
constexpr struct {
    const char16_t* element;
    const char16_t* parent;
    const char16_t* otherParent;
    const char* text;
} kNesting[] = {
    {u"Worksheet", nullptr, nullptr, "a Worksheet outside the Workbook element"},
    {u"Table", u"Worksheet", nullptr, "a Table outside a Worksheet"},
    {u"Row", u"Table", nullptr, "a Row outside a Table"},
    {u"Cell", u"Row", nullptr, "a Cell outside a Row"},
    {u"Data", u"Cell", u"Comment", "a Data outside a Cell"},
};

// The walk knows each element's parent: asking the document for it costs a cast per call.
std::string MisplacedIn(const DOMNode* element, const DOMNode* parent, const DOMNode* root)
{
    for (const auto& rule : kNesting) {
        if (!ss::Is(element, rule.element)) continue;
        const bool placed = rule.parent == nullptr
                                ? parent == root
                                : ss::Is(parent, rule.parent) ||
                                      (rule.otherParent != nullptr && ss::Is(parent, rule.otherParent));
        return placed ? std::string() : rule.text;
    }
    return {};
}

const DOMNode* ElementFrom(const DOMNode* node)
{
    while (node != nullptr && node->getNodeType() != DOMNode::ELEMENT_NODE) node = node->getNextSibling();
    return node;
}

}  // namespace

std::string ShapeFault(const DOMDocument& document)
{
    const DOMElement* root = document.getDocumentElement();
    if (root == nullptr || !ss::Is(root, u"Workbook")) return "its root element is not a Workbook";

    // A walk without recursion (the document may be as deep as the parser allowed) that keeps the chain of
    // parents itself.
    std::vector<const DOMNode*> parents;
    const DOMNode* node = root;
    while (node != nullptr) {
        if (parents.size() + 1 > static_cast<std::size_t>(kMaxDepth)) {
            return "its elements nest deeper than " + std::to_string(kMaxDepth) + " levels";
        }
        if (!parents.empty()) {
            if (std::string fault = MisplacedIn(node, parents.back(), root); !fault.empty()) return "it holds " + fault;
        }
        if (const DOMNode* child = ElementFrom(node->getFirstChild())) {
            parents.push_back(node);
            node = child;
            continue;
        }
        // Up until an element has a next sibling element.
        while (node != root) {
            if (const DOMNode* next = ElementFrom(node->getNextSibling())) {
                node = next;
                break;
            }
            node = parents.back();
            parents.pop_back();
        }
        if (node == root) break;
    }
    return {};
}

}  // namespace workbook
