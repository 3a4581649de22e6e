#include "framework/workbook/WorkbookShape.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLString.hpp>

using namespace xercesc;

namespace workbook {

namespace {

// The element each of these must stand in, as written (the document is read without namespaces); no parent
// means the root.
constexpr struct {
    const char16_t* element;
    const char16_t* parent;
    const char* text;
} kNesting[] = {
    {u"Worksheet", nullptr, "a Worksheet outside the Workbook element"},
    {u"Table", u"Worksheet", "a Table outside a Worksheet"},
    {u"Row", u"Table", "a Row outside a Table"},
    {u"Cell", u"Row", "a Cell outside a Row"},
    {u"Data", u"Cell", "a Data outside a Cell"},
};

bool Named(const DOMNode* node, const char16_t* name) { return XMLString::equals(node->getNodeName(), name); }

std::string MisplacedIn(const DOMNode* element, const DOMNode* root)
{
    const DOMNode* parent = element->getParentNode();
    for (const auto& rule : kNesting) {
        if (!Named(element, rule.element)) continue;
        const bool placed = rule.parent == nullptr
                                ? parent == root
                                : parent->getNodeType() == DOMNode::ELEMENT_NODE && Named(parent, rule.parent);
        return placed ? std::string() : rule.text;
    }
    return {};
}

}  // namespace

std::string ShapeFault(const DOMDocument& document)
{
    const DOMElement* root = document.getDocumentElement();
    if (root == nullptr || !Named(root, u"Workbook")) return "its root element is not a Workbook";

    // A walk without recursion: the document may be as deep as the parser allowed.
    const DOMNode* node = root;
    int depth = 1;
    while (node != nullptr) {
        if (depth > kMaxDepth) return "its elements nest deeper than " + std::to_string(kMaxDepth) + " levels";
        if (std::string fault = MisplacedIn(node, root); !fault.empty()) return "it holds " + fault;

        const DOMNode* child = node->getFirstChild();
        while (child != nullptr && child->getNodeType() != DOMNode::ELEMENT_NODE) child = child->getNextSibling();
        if (child != nullptr) {
            node = child;
            ++depth;
            continue;
        }
        // Up until an element has a next sibling element.
        while (node != nullptr && node != root) {
            const DOMNode* next = node->getNextSibling();
            while (next != nullptr && next->getNodeType() != DOMNode::ELEMENT_NODE) next = next->getNextSibling();
            if (next != nullptr) {
                node = next;
                break;
            }
            node = node->getParentNode();
            --depth;
        }
        if (node == root) break;
    }
    return {};
}

}  // namespace workbook
