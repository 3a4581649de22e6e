// One pass of the main loop, telling a pass that took a message from one that found the queue empty and idled.
#pragma once

#include <limits>

#include "framework/window/IMWindow.h"

namespace testing_support {

struct LoopPass {
    bool quit = false;   // the quit message was taken
    bool idled = false;  // the queue was empty: the pass drew, ran the idle handlers and fired the due timers
};

// A look at the queue before the pass cannot tell: a message that a sound's thread posts between the look and the
// pass is taken in place of the idle work, timers and all.
inline LoopPass RunOnePass()
{
    constexpr UINT kNoMessage = std::numeric_limits<UINT>::max();
    MSG msg{};
    msg.message = kNoMessage;
    const bool quit = IMWindow::RunPass(msg, 0);
    return LoopPass{quit, !quit && msg.message == kNoMessage};
}

}  // namespace testing_support
