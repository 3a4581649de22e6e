// Termination signals as a close request: the first asks the window to close as the system's close does, a second
// one, while the program is still running, ends the process at once.
#pragma once

namespace platform {

// Installs the handlers for SIGTERM and SIGINT.
void CatchTerminationSignals();
// Each request writes to this eventfd, so that a waiting loop sees it at once; -1 before the descriptor closes.
void WakeOnTermination(int eventFd);
// True once per request not yet taken.
bool TakeTerminationRequest();

}  // namespace platform
