#include "framework/workbook/WorkbookShape.h"

#include <vector>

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

// The walk knows each element's parent: asking the document for it costs a cast per call.
std::string MisplacedIn(const DOMNode* element, const DOMNode* parent, const DOMNode* root)
{
    for (const auto& rule : kNesting) {
        if (!Named(element, rule.element)) continue;
        const bool placed = rule.parent == nullptr ? parent == root : Named(parent, rule.parent);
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
    if (root == nullptr || !Named(root, u"Workbook")) return "its root element is not a Workbook";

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
