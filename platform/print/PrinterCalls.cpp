// Printer device contexts are made here; the calls on any device context are the GDI layer's.
#include <algorithm>
#include <string>

#include "platform/print/CupsPrinters.h"
#include "platform/print/PrinterDC.h"
#include "platform/text/Utf8.h"
#include "platform/win/Gdi.h"
#include "platform/win/Kernel.h"
#include "platform/win/Printing.h"

namespace {

// Without a word from the queue, an edge no printer misses.
constexpr int kFallbackMargin = 500;  // hundredths of a millimetre

// Rounded up, so that nothing reaches into the edge.
int DevicePixels(int hundredthsOfMillimetre)
{
    constexpr int kPerInch = 2540;
    return (std::max(hundredthsOfMillimetre, 0) * platform::PrinterDC::kDpi + kPerInch - 1) / kPerInch;
}

platform::PaperMargins MarginsOf(const std::string& destination)
{
    const auto reported = platform::QueueMargins(destination);
    const platform::MediaMargins m =
        reported.value_or(platform::MediaMargins{kFallbackMargin, kFallbackMargin, kFallbackMargin, kFallbackMargin});
    return {DevicePixels(m.left), DevicePixels(m.top), DevicePixels(m.right), DevicePixels(m.bottom)};
}

}  // namespace

HDC CreateDCW(LPCWSTR, LPCWSTR device, LPCWSTR, const DEVMODEW*)
{
    if (device == nullptr || *device == L'\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string name = platform::ToUtf8(device);
    bool answered = false;
    const auto printers = platform::LocalPrinters(&answered);
    const bool known = std::any_of(printers.begin(), printers.end(), [&](const auto& p) { return p.name == name; });
    if (!known) {
        SetLastError(answered ? ERROR_INVALID_PRINTER_NAME : RPC_S_SERVER_UNAVAILABLE);
        return nullptr;
    }
    auto* dc = new platform::PrinterDC(name, platform::PrinterDC::kA4Width, platform::PrinterDC::kA4Height,
                                       MarginsOf(name));
    if (!dc->Font().Valid()) {
        delete dc;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return dc;
}
