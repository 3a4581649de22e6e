// Why a printout was not made: a kind that the printer panel says in the teacher's words, and the details the
// terminal gets.
#pragma once

#include <string>

#include "platform/win/Types.h"

namespace platform {

enum class PrintProblem {
    NoServer,     // no print server answers
    QueueGone,    // the server answers but has no queue of that name
    Refused,      // the queue did not take the job
    NotRendered,  // the pages could not be made
    NotSent,      // the printout ended before a document went to the queue
};

struct PrintFailure {
    PrintFailure() = default;
    // Without details of its own, the kind's own words.
    explicit PrintFailure(PrintProblem kind, std::string details = {});

    PrintProblem problem = PrintProblem::Refused;
    std::string detail;  // English, UTF-8
};

// Why CreateDCW made no printer context, from the error it left.
PrintFailure ContextFailure(DWORD lastError);

// One line on standard error for every printout that failed: "Printing to "<queue>" failed: <detail>".
void TellPrintFailure(const std::string& queue, const PrintFailure& failure);

}  // namespace platform
