// The built-in empty workbook that a new statistics file starts from.
#pragma once

#include <string_view>

namespace workbook {

// Its buffer id when parsed from memory.
inline constexpr const char* kEmptyXmlId = "EmptyXML";

std::string_view EmptyXml();

}  // namespace workbook
