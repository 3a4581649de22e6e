#include "platform/sdl2/X11Session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/core/Notice.h"
#include "platform/win/Windows.h"

namespace platform {

namespace {

std::atomic<unsigned long> g_watched{0};
// The window another client destroyed: errors about it are expected from then on, also while SDL takes it down.
std::atomic<unsigned long> g_destroyed{0};
std::atomic<bool> g_destroyedUntaken{false};
XErrorHandler g_previousErrorHandler = nullptr;
Display* g_display = nullptr;

void NoteDestroyed(unsigned long window)
{
    if (window == 0 || window != g_watched) return;
    g_destroyed = window;
    g_watched = 0;
    g_destroyedUntaken = true;
}

int OnError(Display* display, XErrorEvent* error)
{
    const bool aboutAWindow = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (aboutAWindow) NoteDestroyed(error->resourceid);
    if (aboutAWindow && error->resourceid == g_destroyed) return 0;
    return g_previousErrorHandler != nullptr ? g_previousErrorHandler(display, error) : 0;
}

int OnConnectionLost(Display* display)
{
    // Xlib would call exit, whose handlers shut SDL down through this connection and wait on it for ever. A close
    // writes nothing either, so ending here loses nothing a close would have kept; what was written is flushed.
    Display* again = XOpenDisplay(DisplayString(display));
    const bool serverAlive = again != nullptr;
    if (again != nullptr) XCloseDisplay(again);
    Notice(serverAlive ? L"The window was closed from outside: the program ends\n"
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

void EndProcessWhenDisplayLost()
{
    // A write to a connection the server has closed would raise SIGPIPE and end the process before Xlib could
    // tell: ignored, the write fails and Xlib calls the handler.
    signal(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(&OnConnectionLost);
}

void WatchWindow(Display* display, unsigned long window)
{
    g_display = display;
    g_watched = window;
    // SDL puts its own handler back whenever it starts again.
    const XErrorHandler current = XSetErrorHandler(&OnError);
    if (current != &OnError) g_previousErrorHandler = current;
}

void ForgetWindow()
{
    g_watched = 0;
    // SDL puts the default handler back before it closes the connection; the default handler ends the process.
    if (g_display != nullptr) XSync(g_display, False);
    g_display = nullptr;
}

void NoteX11Event(const XEvent& event)
{
    if (event.type == DestroyNotify) NoteDestroyed(event.xdestroywindow.window);
}

bool TakeWindowDestroyed() { return g_destroyedUntaken.exchange(false); }

}  // namespace platform
