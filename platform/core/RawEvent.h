// Backend-neutral input and window events, before they become Windows messages.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class RawEventType {
    KeyDown,      // key: a VK_* code; repeat: held key auto-repeat
    KeyUp,        // key: a VK_* code
    Text,         // text: UTF-32 code points typed
    MouseMove,    // x, y in client pixels
    ButtonDown,   // button, x, y
    ButtonUp,     // button, x, y
    Wheel,        // wheelSteps (positive away from the user), x, y
    MouseLeave,   // the cursor left the window
    Shown,
    Hidden,
    Minimized,
    Restored,
    Exposed,      // the window's contents must be repainted
    CloseRequested,
    MoveSizeStart,
    MoveSizeEnd,
};

enum class MouseButton { Left, Right, Middle };

struct RawEvent {
    RawEventType type = RawEventType::MouseMove;
    int key = 0;
    int scanCode = 0;
    bool extended = false;
    bool repeat = false;
    std::u32string text;
    MouseButton button = MouseButton::Left;
    int x = 0;
    int y = 0;
    int wheelSteps = 0;
};

}  // namespace platform
