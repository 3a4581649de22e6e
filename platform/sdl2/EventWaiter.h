// Waits for native input without polling: the X connection's socket and a wake-up descriptor, under one poll.
#pragma once

#include <atomic>

struct SDL_Window;
struct _XDisplay;

namespace platform {

class EventWaiter {
public:
    EventWaiter();
    ~EventWaiter();
    EventWaiter(const EventWaiter&) = delete;
    EventWaiter& operator=(const EventWaiter&) = delete;

    // Watches the window's X connection; false when the video driver is not X11 (the caller then polls SDL).
    bool Attach(SDL_Window* window);
    void Detach();
    bool Attached() const { return m_display != nullptr; }

    // True when the X connection may hold events that SDL has not read yet.
    bool InputPending();
    // Blocks until input arrives, Wake is called or the time-out passes; a negative time-out waits for ever.
    void Wait(int milliseconds);
    // Callable from any thread.
    void Wake();
    // The eventfd Wake writes to; writing to it is safe in a signal handler.
    int WakeDescriptor() const { return m_wakeFd; }

private:
    _XDisplay* m_display = nullptr;
    int m_connection = -1;
    int m_wakeFd = -1;
    std::atomic<bool> m_readable{true};
};

}  // namespace platform
