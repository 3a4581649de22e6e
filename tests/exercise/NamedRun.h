// A named start of the real program on its X server, taken through to the exit menu's Close, which writes the
// pupil's workbook.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

#include "ProgramProcess.h"

namespace program_testing {

// Waits until the check holds or the program has ended.
template <class Check>
bool WaitWhileRunning(Process& program, Check check)
{
    WaitUntil([&] { return check() || program.WaitEnd(std::chrono::milliseconds(0)); }, kPatience,
              std::chrono::milliseconds(100));
    return check();
}

// Whether the screen is red there, as the start screen's exit button and the exit menu's Close button are.
inline bool RedAt(const std::string& display, int x, int y)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return false;
    bool red = false;
    if (XImage* image = XGetImage(connection, DefaultRootWindow(connection), x, y, 1, 1, AllPlanes, ZPixmap)) {
        const unsigned long pixel = XGetPixel(image, 0, 0);
        const int r = static_cast<int>((pixel >> 16) & 0xFF), g = static_cast<int>((pixel >> 8) & 0xFF),
                  b = static_cast<int>(pixel & 0xFF);
        red = r > g + 60 && r > b + 60;
        XDestroyImage(image);
    }
    XCloseDisplay(connection);
    return red;
}

// Types the pupil's name on the start screen, starts with Enter, leaves the instruction once started() tells that
// the workbook was opened, and presses the exit menu's Close. The program then ends on its own.
template <class Started>
::testing::AssertionResult RunNamedAndClose(PrivateXServer& x, Process& program, const std::string& pupil,
                                            Started started)
{
    const auto failed = [&](const char* step) {
        return ::testing::AssertionFailure() << step << ": " << program.Describe();
    };
    if (const auto shown = x.WaitForWindow(program, "04829"); !shown) return shown;
    // Keys pressed before the window can take them go nowhere: first the start screen, its exit button red.
    if (!WaitWhileRunning(program, [&] { return RedAt(x.Display(), 757, 32); })) return failed("no start screen");
    if (x.Shell("xdotool type " + pupil) != 0 || x.Shell("xdotool key Return") != 0) return failed("xdotool");
    if (!WaitWhileRunning(program, started)) return failed("no workbook opened");
    // Past the instruction, then the exit menu's Close. The menu joins the window on a later pass than the key's:
    // a click at once would land beneath it.
    if (x.Shell("xdotool key Escape key F12") != 0) return failed("xdotool");
    if (!WaitWhileRunning(program, [&] { return RedAt(x.Display(), 350, 312); })) return failed("no exit menu");
    if (x.Shell("xdotool mousemove 397 303 click 1") != 0) return failed("xdotool");
    return ::testing::AssertionSuccess();
}

}  // namespace program_testing
