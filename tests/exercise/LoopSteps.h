// Stepping the whole program's main loop until its queue is empty, for tests and the probe alike.
#pragma once

#include <optional>

#include "support/LoopPass.h"

namespace exercise_testing {

// Passes until the queue is empty and one idle pass has run: true when the loop ended, false when it is idle, none
// when the queue never emptied.
inline std::optional<bool> SettleLoop(int maxPasses = 10000)
{
    for (int i = 0; i < maxPasses; ++i) {
        const testing_support::LoopPass pass = testing_support::RunOnePass();
        if (pass.quit) return true;
        if (pass.idled) return false;
    }
    return std::nullopt;
}

}  // namespace exercise_testing
