// Facts about the X session the window opens in.
#pragma once

namespace platform {

// Whether a window manager runs on the X display: without one, nobody answers a request for full screen.
bool X11WindowManagerRunning();

}  // namespace platform
