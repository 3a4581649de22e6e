#include "framework/workbook/SpreadsheetXml.h"

#include <string>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

using namespace xercesc;

namespace workbook::ss {

namespace {

bool Empty(const XMLCh* text) { return text == nullptr || *text == 0; }

std::u16string Qualified(const XMLCh* prefix, const char16_t* local)
{
    return Empty(prefix) ? std::u16string(local) : std::u16string(prefix) + u":" + local;
}

// A prefix bound to SpreadsheetML at element, declared on the root when none is.
std::u16string BoundPrefix(DOMElement* element)
{
    if (const XMLCh* prefix = element->lookupPrefix(kNamespace)) return prefix;
    DOMElement* root = element->getOwnerDocument()->getDocumentElement();
    for (int n = 1;; ++n) {
        std::u16string prefix = u"ss";
        if (n > 1) {
            for (char digit : std::to_string(n)) prefix += static_cast<char16_t>(digit);
        }
        // Free at the element means free on the whole way up to the root as well.
        if (element->lookupNamespaceURI(prefix.c_str()) != nullptr) continue;
        root->setAttributeNS(XMLUni::fgXMLNSURIName, (u"xmlns:" + prefix).c_str(), kNamespace);
        return prefix;
    }
}

// The element's SpreadsheetML attribute: in the namespace, or unprefixed on an element in no namespace at all,
// which a file without any namespace spells as it spells its elements.
DOMAttr* AttributeNode(const DOMElement* element, const char16_t* local)
{
    if (DOMAttr* attribute = element->getAttributeNodeNS(kNamespace, local)) return attribute;
    return Empty(element->getNamespaceURI()) ? element->getAttributeNodeNS(nullptr, local) : nullptr;
}

bool IsSpreadsheetAttribute(const DOMNode* attribute, const DOMElement* element)
{
    const XMLCh* uri = attribute->getNamespaceURI();
    return XMLString::equals(uri, kNamespace) ||
           (Empty(uri) && Empty(attribute->getPrefix()) && Empty(element->getNamespaceURI()));
}

}  // namespace

bool Is(const DOMNode* node, const char16_t* local)
{
    if (node == nullptr || node->getNodeType() != DOMNode::ELEMENT_NODE) return false;
    if (!XMLString::equals(node->getLocalName(), local)) return false;
    const XMLCh* uri = node->getNamespaceURI();
    return Empty(uri) || XMLString::equals(uri, kNamespace);
}

DOMElement* FirstChild(const DOMElement* parent, const char16_t* local)
{
    if (parent == nullptr) return nullptr;
    DOMElement* child = parent->getFirstElementChild();
    return child == nullptr || Is(child, local) ? child : NextSibling(child, local);
}

DOMElement* NextSibling(const DOMElement* element, const char16_t* local)
{
    for (DOMElement* next = element->getNextElementSibling(); next != nullptr; next = next->getNextElementSibling()) {
        if (Is(next, local)) return next;
    }
    return nullptr;
}

const char16_t* Attribute(const DOMElement* element, const char16_t* local)
{
    const DOMAttr* attribute = AttributeNode(element, local);
    return attribute != nullptr ? attribute->getValue() : nullptr;
}

void SetAttribute(DOMElement* element, const char16_t* local, const char16_t* value)
{
    if (DOMAttr* attribute = AttributeNode(element, local)) {
        attribute->setValue(value);
        return;
    }
    element->setAttributeNS(kNamespace, Qualified(BoundPrefix(element).c_str(), local).c_str(), value);
}

void RemoveAttribute(DOMElement* element, const char16_t* local)
{
    if (DOMAttr* attribute = AttributeNode(element, local)) element->removeAttributeNode(attribute)->release();
}

DOMElement* NewChild(DOMElement* parent, const char16_t* local, DOMNode* before)
{
    DOMDocument* document = parent->getOwnerDocument();
    const XMLCh* uri = parent->getNamespaceURI();
    DOMElement* child = nullptr;
    if (XMLString::equals(uri, kNamespace)) {
        child = document->createElementNS(kNamespace, Qualified(parent->getPrefix(), local).c_str());
    } else if (Empty(uri)) {
        child = document->createElementNS(nullptr, local);
    } else {
        child = document->createElementNS(kNamespace, Qualified(BoundPrefix(parent).c_str(), local).c_str());
    }
    parent->insertBefore(child, before);
    return child;
}

DOMElement* CopyInto(DOMElement* parent, const DOMElement* source)
{
    DOMElement* copy = NewChild(parent, source->getLocalName());
    DOMDocument* document = parent->getOwnerDocument();
    const DOMNamedNodeMap* attributes = source->getAttributes();
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
        const DOMNode* attribute = attributes->item(i);
        if (IsSpreadsheetAttribute(attribute, source)) {
            SetAttribute(copy, attribute->getLocalName(), attribute->getNodeValue());
        } else if (!XMLString::equals(attribute->getNamespaceURI(), XMLUni::fgXMLNSURIName)) {
            copy->setAttributeNodeNS(static_cast<DOMAttr*>(document->importNode(attribute, false)));
        }
    }
    for (const DOMNode* child = source->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child->getNodeType() == DOMNode::ELEMENT_NODE && Is(child, child->getLocalName())) {
            CopyInto(copy, static_cast<const DOMElement*>(child));
        } else {
            copy->appendChild(document->importNode(child, true));
        }
    }
    return copy;
}

}  // namespace workbook::ss
