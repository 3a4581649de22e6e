#include "platform/core/MessageQueue.h"

#include "platform/win/Kernel.h"

namespace platform {

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt)
{
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = timeGetTime();
    msg.pt = pt;
    return msg;
}

bool MessageQueue::Post(const MSG& msg)
{
    std::lock_guard lock(m_mutex);
    m_messages.push_back(msg);
    return true;
}

void MessageQueue::PostFront(const MSG& msg)
{
    std::lock_guard lock(m_mutex);
    m_messages.push_front(msg);
}

bool MessageQueue::Matches(const MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (hwnd != nullptr && msg.hwnd != hwnd) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

std::optional<MSG> MessageQueue::Take(HWND hwnd, UINT filterMin, UINT filterMax, bool remove)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
        if (!Matches(*it, hwnd, filterMin, filterMax)) continue;
        MSG msg = *it;
        if (remove) m_messages.erase(it);
        return msg;
    }
    return std::nullopt;
}

bool MessageQueue::Empty() const
{
    std::lock_guard lock(m_mutex);
    return m_messages.empty();
}

void MessageQueue::SetQuit(int exitCode)
{
    std::lock_guard lock(m_mutex);
    m_quit = true;
    m_exitCode = exitCode;
}

std::optional<int> MessageQueue::TakeQuit(bool remove)
{
    std::lock_guard lock(m_mutex);
    if (!m_quit || !m_messages.empty()) return std::nullopt;
    if (remove) m_quit = false;
    return m_exitCode;
}

void MessageQueue::Clear()
{
    std::lock_guard lock(m_mutex);
    m_messages.clear();
    m_quit = false;
    m_exitCode = 0;
}

}  // namespace platform
