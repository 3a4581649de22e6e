#include "platform/print/PrintFailure.h"

#include <utility>

#include "platform/core/Notice.h"
#include "platform/text/Utf8.h"
#include "platform/win/Kernel.h"
#include "platform/win/Printing.h"

namespace platform {

namespace {

const char* WordsFor(PrintProblem problem)
{
    switch (problem) {
    case PrintProblem::NoServer: return "no print server answers";
    case PrintProblem::QueueGone: return "the print server has no such queue";
    case PrintProblem::Refused: return "the print job was refused";
    case PrintProblem::NotRendered: return "the pages could not be rendered";
    case PrintProblem::NotSent: return "no document was sent";
    }
    return "the print job failed";
}

}  // namespace

PrintFailure::PrintFailure(PrintProblem kind, std::string details)
    : problem(kind), detail(details.empty() ? WordsFor(kind) : std::move(details))
{
}

PrintFailure ContextFailure(DWORD lastError)
{
    switch (lastError) {
    case RPC_S_SERVER_UNAVAILABLE: return PrintFailure(PrintProblem::NoServer);
    case ERROR_FILE_NOT_FOUND: return PrintFailure(PrintProblem::NotRendered, "no font for the pages");
    default: return PrintFailure(PrintProblem::QueueGone);
    }
}

void TellPrintFailure(const std::string& queue, const PrintFailure& failure)
{
    Notice(L"Printing to \"" + FromUtf8(queue) + L"\" failed: " + FromUtf8(failure.detail) + L"\n");
}

}  // namespace platform
