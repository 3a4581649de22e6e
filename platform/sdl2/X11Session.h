// The X session the window lives in: facts about it, and how the program ends when the session takes its window
// or its connection away.
#pragma once

struct _XDisplay;
union _XEvent;

namespace platform {

// Whether a window manager runs on the X display: without one, nobody answers a request for full screen.
bool X11WindowManagerRunning();

// From now on a lost X connection (the server went away, or the program's client was killed from outside) ends the
// process at once, as a close would: the teardown would otherwise wait on the dead connection for ever.
void EndProcessWhenDisplayLost();

// Watches the program's window, which another client may destroy: X errors about a destroyed window are then
// expected, and swallowed instead of ending the process.
void WatchWindow(_XDisplay* display, unsigned long window);
// After SDL destroyed the window: its errors still on their way arrive while they are expected.
void ForgetWindow();
// Notes the watched window's destruction from one of its X events.
void NoteX11Event(const _XEvent& event);
// True once after the watched window was destroyed from outside.
bool TakeWindowDestroyed();

}  // namespace platform
