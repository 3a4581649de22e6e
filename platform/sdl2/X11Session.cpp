#include "platform/sdl2/X11Session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {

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

}  // namespace platform
