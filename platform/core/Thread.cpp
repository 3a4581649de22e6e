#include "platform/core/Thread.h"

#include <atomic>
#include <system_error>

namespace platform {

namespace {
std::atomic<int> g_failures{0};
}

bool StartThread(std::thread& thread, std::function<void()> body)
{
    int pending = g_failures.load();
    while (pending > 0) {
        if (g_failures.compare_exchange_weak(pending, pending - 1)) return false;
    }
    try {
        thread = std::thread(std::move(body));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void FailNextThreadStarts(int count) { g_failures = count; }

}  // namespace platform
