// Starts the framework's worker threads; tests can make starts fail as on a system that is out of threads.
#pragma once

#include <functional>
#include <thread>

namespace platform {

// Runs body on a new thread held in thread (which must be empty). False, with thread left empty, when the system
// refuses a new thread.
bool StartThread(std::thread& thread, std::function<void()> body);

// Test control: the next count starts fail.
void FailNextThreadStarts(int count);

}  // namespace platform
