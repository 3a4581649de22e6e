// The SpreadsheetML elements and attributes of a document, found and made by namespace whatever prefix it uses.
#pragma once

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
class DOMNode;
XERCES_CPP_NAMESPACE_END

namespace workbook::ss {

inline constexpr char16_t kNamespace[] = u"urn:schemas-microsoft-com:office:spreadsheet";

// Whether node is a SpreadsheetML element with this local name, spelled with the default namespace, ss: or any
// other prefix. An element in no namespace at all (a hand-made file without xmlns) counts as one too, and so do
// its unprefixed attributes; elsewhere attributes count only in the namespace.
bool Is(const xercesc::DOMNode* node, const char16_t* local);
xercesc::DOMElement* FirstChild(const xercesc::DOMElement* parent, const char16_t* local);
xercesc::DOMElement* NextSibling(const xercesc::DOMElement* element, const char16_t* local);

// The value of the element's SpreadsheetML attribute, or null when it has none.
const char16_t* Attribute(const xercesc::DOMElement* element, const char16_t* local);
// Sets it, keeping the prefix it has; a new one takes a prefix bound to SpreadsheetML there, and "ss" (or the
// first free "ssN") is declared on the root when the document binds none.
void SetAttribute(xercesc::DOMElement* element, const char16_t* local, const char16_t* value);
void RemoveAttribute(xercesc::DOMElement* element, const char16_t* local);

// A new SpreadsheetML element put in parent before `before` (at the end when null), spelled as the parent is:
// in its namespace and with its prefix.
xercesc::DOMElement* NewChild(xercesc::DOMElement* parent, const char16_t* local,
                              xercesc::DOMNode* before = nullptr);

// A copy of source (from any document) at the end of parent, its SpreadsheetML elements and attributes spelled
// as parent's document spells them there; anything else is imported as it is.
xercesc::DOMElement* CopyInto(xercesc::DOMElement* parent, const xercesc::DOMElement* source);

}  // namespace workbook::ss
