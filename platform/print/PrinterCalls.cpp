// Printer device contexts are made here; the calls on any device context are the GDI layer's.
#include <algorithm>
#include <string>

#include "platform/print/CupsPrinters.h"
#include "platform/print/PrinterDC.h"
#include "platform/text/Utf8.h"
#include "platform/win/Gdi.h"
#include "platform/win/Kernel.h"

HDC CreateDCW(LPCWSTR, LPCWSTR device, LPCWSTR, const DEVMODEW*)
{
    if (device == nullptr || *device == L'\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string name = platform::ToUtf8(device);
    const auto printers = platform::LocalPrinters();
    const bool known = std::any_of(printers.begin(), printers.end(), [&](const auto& p) { return p.name == name; });
    if (!known) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* dc = new platform::PrinterDC(name);
    if (!dc->Font().Valid()) {
        delete dc;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return dc;
}
