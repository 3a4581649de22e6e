// Waiting in real time for what another thread or process does: polled, with a deadline generous enough for a
// sanitized build on a machine whose cores are all busy. Only a failure waits that long.
#pragma once

#include <chrono>
#include <thread>

namespace testing_support {

inline constexpr std::chrono::seconds kPatience{60};

// Polls until the condition holds, at most that long; whether it held.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = kPatience,
               std::chrono::milliseconds pause = std::chrono::milliseconds(1))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}

}  // namespace testing_support
