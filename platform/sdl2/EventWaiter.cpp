#include "platform/sdl2/EventWaiter.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

EventWaiter::EventWaiter() : m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

EventWaiter::~EventWaiter()
{
    if (m_wakeFd >= 0) close(m_wakeFd);
}

bool EventWaiter::Attach(SDL_Window* window)
{
    Detach();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (m_wakeFd < 0 || window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    m_display = info.info.x11.display;
    m_connection = ConnectionNumber(m_display);
    m_readable = true;
    return true;
}

void EventWaiter::Detach()
{
    m_display = nullptr;
    m_connection = -1;
}

bool EventWaiter::InputPending()
{
    if (m_display == nullptr) return true;
    // Events already read into Xlib's queue (by a flush while presenting, say) never wake the socket again.
    return m_readable.exchange(false) || XEventsQueued(m_display, QueuedAlready) > 0;
}

void EventWaiter::Wait(int milliseconds)
{
    if (m_display == nullptr) return;
    pollfd fds[2] = {{m_connection, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    if (XEventsQueued(m_display, QueuedAlready) > 0) {
        m_readable = true;
        return;
    }
    if (poll(fds, 2, milliseconds) <= 0) return;
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) m_readable = true;
    if ((fds[1].revents & POLLIN) != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = read(m_wakeFd, &count, sizeof count);
    }
}

void EventWaiter::Wake()
{
    if (m_wakeFd < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(m_wakeFd, &one, sizeof one);
}

}  // namespace platform
