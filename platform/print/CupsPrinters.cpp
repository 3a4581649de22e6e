#include "platform/print/CupsPrinters.h"

#include <cups/cups.h>

namespace platform {

std::vector<PrinterEntry> LocalPrinters()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<PrinterEntry> printers;
    for (int i = 0; i < count; ++i) {
        if (dests[i].instance != nullptr || dests[i].name == nullptr) continue;
        printers.push_back({dests[i].name, dests[i].is_default != 0});
    }
    cupsFreeDests(count, dests);
    return printers;
}

std::optional<MediaMargins> QueueMargins(const std::string& destination)
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::optional<MediaMargins> margins;
    cups_dest_t* dest = cupsGetDest(destination.c_str(), nullptr, count, dests);
    cups_dinfo_t* info = dest != nullptr ? cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest) : nullptr;
    if (info != nullptr) {
        cups_size_t size{};
        if (cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_A4, CUPS_MEDIA_FLAGS_DEFAULT, &size) ||
            cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
            margins = MediaMargins{size.left, size.top, size.right, size.bottom};
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(count, dests);
    return margins;
}

bool SubmitPdfJob(const std::string& destination, const std::string& title, const std::string& pdf,
                  std::string* error)
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    cups_dest_t* dest = cupsGetDest(destination.c_str(), nullptr, count, dests);
    if (dest == nullptr) {
        if (error != nullptr) *error = "no destination \"" + destination + "\"";
        cupsFreeDests(count, dests);
        return false;
    }

    bool ok = false;
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    cups_option_t* options = nullptr;
    // The pages are A4: say so, or the queue may scale them to its own default size.
    int optionCount = cupsAddOption(CUPS_MEDIA, CUPS_MEDIA_A4, 0, &options);
    int jobId = 0;
    if (info != nullptr &&
        cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest, info, &jobId, title.c_str(), optionCount, options) == IPP_STATUS_OK) {
        if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest, info, jobId, title.c_str(), CUPS_FORMAT_PDF, 0, nullptr,
                                  1) == HTTP_STATUS_CONTINUE) {
            const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) == HTTP_STATUS_CONTINUE;
            ok = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest, info) == IPP_STATUS_OK && written;
        }
        if (!ok) cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, jobId);
    }
    if (!ok && error != nullptr) *error = cupsLastErrorString() != nullptr ? cupsLastErrorString() : "print job failed";
    cupsFreeOptions(optionCount, options);
    if (info != nullptr) cupsFreeDestInfo(info);
    cupsFreeDests(count, dests);
    return ok;
}

}  // namespace platform
