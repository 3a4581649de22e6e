#include "framework/workbook/OtherFormat.h"

namespace workbook {

std::string OtherFormatFault(std::string_view bytes)
{
    // A compound document holds the binary workbooks of Excel 97-2003; a ZIP package the .xlsx and .ods ones.
    const char* format = nullptr;
    if (bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) format = "Excel 97-2003";
    else if (bytes.starts_with("PK\x03\x04")) format = ".xlsx or .ods";
    if (format == nullptr) return {};
    return std::string("it is in another spreadsheet format (") + format + "), which this program cannot add to";
}

}  // namespace workbook
