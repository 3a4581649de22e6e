// The thread's message queue: first in first out, posted to from any thread, with the quit flag kept apart.
#pragma once

#include <deque>
#include <mutex>
#include <optional>

#include "platform/win/Types.h"

namespace platform {

// A message stamped with the current time.
MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt = POINT{0, 0});

class MessageQueue {
public:
    // Appends a message; returns false only when the queue refuses it (never in practice).
    bool Post(const MSG& msg);
    // Puts a message in front of everything queued (the characters a key press makes).
    void PostFront(const MSG& msg);
    // Removes (or, without remove, copies) the first message within the filter.
    std::optional<MSG> Take(HWND hwnd, UINT filterMin, UINT filterMax, bool remove);
    bool Empty() const;
    // The quit message is delivered only once nothing else is queued.
    void SetQuit(int exitCode);
    std::optional<int> TakeQuit(bool remove);
    void Clear();

private:
    static bool Matches(const MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax);

    mutable std::mutex m_mutex;
    std::deque<MSG> m_messages;
    bool m_quit = false;
    int m_exitCode = 0;
};

}  // namespace platform
