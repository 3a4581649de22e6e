// The local CUPS server as the print spooler: its destinations and the submission of PDF jobs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/print/PrintFailure.h"

namespace platform {

struct PrinterEntry {
    std::string name;  // UTF-8
    bool isDefault = false;
};

// The server's destinations in its order (instances of a destination are left out); empty without a server.
// *answered, when given, tells whether a server answered at all.
std::vector<PrinterEntry> LocalPrinters(bool* answered = nullptr);

// The unprintable edges of the paper, in hundredths of a millimetre.
struct MediaMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The margins the queue reports for A4, the paper the jobs ask for, or else for its default media; nothing when
// the destination is gone or reports no media.
std::optional<MediaMargins> QueueMargins(const std::string& destination);

// Sends one PDF document as a job of its own under the given title. False, with the reason in *failure, when no
// server answers, the destination is gone or the server refuses the job.
bool SubmitPdfJob(const std::string& destination, const std::string& title, const std::string& pdf,
                  PrintFailure* failure);

}  // namespace platform
