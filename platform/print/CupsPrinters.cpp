#include "platform/print/CupsPrinters.h"

#include <cups/cups.h>

namespace platform {

namespace {

// After a request: whether any server took it, so that a missing destination means a missing queue.
bool ServerAnswered() { return cupsLastError() != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE; }

// The failure of the last request, in the server's words where it has any.
PrintFailure LastFailure()
{
    if (!ServerAnswered()) return PrintFailure(PrintProblem::NoServer);
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return PrintFailure(PrintProblem::QueueGone);
    const char* said = cupsLastErrorString();
    return PrintFailure(PrintProblem::Refused, said != nullptr ? said : "");
}

}  // namespace

std::vector<PrinterEntry> LocalPrinters(bool* answered)
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    if (answered != nullptr) *answered = count > 0 || ServerAnswered();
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
                  PrintFailure* failure)
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    cups_dest_t* dest = cupsGetDest(destination.c_str(), nullptr, count, dests);
    if (dest == nullptr) {
        if (failure != nullptr) {
            *failure = PrintFailure(count > 0 || ServerAnswered() ? PrintProblem::QueueGone : PrintProblem::NoServer);
        }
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
    }
    // Read before the cancel, which has a status of its own.
    if (!ok && failure != nullptr) *failure = LastFailure();
    if (!ok && jobId != 0) cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, jobId);
    cupsFreeOptions(optionCount, options);
    if (info != nullptr) cupsFreeDestInfo(info);
    cupsFreeDests(count, dests);
    return ok;
}

}  // namespace platform
