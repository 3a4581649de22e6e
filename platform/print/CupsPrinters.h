// The local CUPS server as the print spooler: its destinations and the submission of PDF jobs.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct PrinterEntry {
    std::string name;  // UTF-8
    bool isDefault = false;
};

// The server's destinations in its order (instances of a destination are left out); empty without a server.
std::vector<PrinterEntry> LocalPrinters();

// Sends one PDF document as a job of its own under the given title. False, with the reason in *error, when the
// destination is gone or the server refuses the job.
bool SubmitPdfJob(const std::string& destination, const std::string& title, const std::string& pdf,
                  std::string* error);

}  // namespace platform
