#include "platform/sdl2/X11Session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

#include "platform/win/Windows.h"

namespace platform {

namespace {

int OnConnectionLost(Display* display)
{
    // Xlib would call exit, whose handlers shut SDL down through this connection and wait on it for ever. A close
    // writes nothing either, so ending here loses nothing a close would have kept; the debug output is flushed.
    Display* again = XOpenDisplay(DisplayString(display));
    const bool serverAlive = again != nullptr;
    if (again != nullptr) XCloseDisplay(again);
    OutputDebugStringW(serverAlive ? L"The window was closed from outside: the program ends\n"
                                   : L"The display went away: the program ends\n");
    std::fflush(nullptr);
    _exit(serverAlive ? 0 : 1);
}

}  // namespace

bool X11WindowManagerRunning()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    // A compliant window manager names its check window on the root window.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    bool running = false;
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &after, &data) == Success) {
            running = type == XA_WINDOW && count == 1;
        }
        if (data != nullptr) XFree(data);
    }
    XCloseDisplay(display);
    return running;
}

void EndProcessWhenDisplayLost() { XSetIOErrorHandler(&OnConnectionLost); }

}  // namespace platform
