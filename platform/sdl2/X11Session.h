// Facts about the X session the window opens in.
#pragma once

namespace platform {

// Whether a window manager runs on the X display: without one, nobody answers a request for full screen.
bool X11WindowManagerRunning();

// From now on a lost X connection (the server went away, or the program's client was killed from outside) ends the
// process at once, as a close would: the teardown would otherwise wait on the dead connection for ever.
void EndProcessWhenDisplayLost();

}  // namespace platform
