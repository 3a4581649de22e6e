#include "platform/sdl2/Termination.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace platform {

namespace {

// Only lock-free atomics and write(2) are safe in a signal handler.
std::atomic<int> g_requests{0};
std::atomic<int> g_taken{0};
std::atomic<int> g_wakeFd{-1};

void OnTermination(int signal)
{
    // The first request was not enough: the program hangs somewhere, so it ends without its teardown.
    if (g_requests.fetch_add(1) > 0) _exit(128 + signal);
    const int fd = g_wakeFd.load();
    if (fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
    }
}

}  // namespace

void CatchTerminationSignals()
{
    struct sigaction action {};
    action.sa_handler = &OnTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void WakeOnTermination(int eventFd) { g_wakeFd = eventFd; }

bool TakeTerminationRequest()
{
    int taken = g_taken.load();
    return taken < g_requests.load() && g_taken.compare_exchange_strong(taken, taken + 1);
}

}  // namespace platform
