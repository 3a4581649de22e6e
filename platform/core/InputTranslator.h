// Turns raw backend events into Windows messages: key lParam bits, button bits, double clicks, window events.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/RawEvent.h"
#include "platform/win/Types.h"

namespace platform {

class MessageQueue;

class InputTranslator {
public:
    // Double clicks: a second press of the same button within this time and box makes the double-click message.
    static constexpr std::int64_t kDoubleClickMillis = 500;
    static constexpr int kDoubleClickHalfBox = 2;

    explicit InputTranslator(MessageQueue& queue) : m_queue(queue) {}

    // Messages go to this window; with none, input is dropped.
    void SetTarget(HWND hwnd, bool doubleClicks);
    HWND Target() const { return m_target; }

    void Translate(const RawEvent& event);

    bool IsKeyDown(int vk) const;
    POINT Cursor() const { return m_cursor; }
    void Reset();

private:
    WPARAM MouseKeys() const;
    void Post(UINT message, WPARAM wParam, LPARAM lParam);
    void OnKey(const RawEvent& event, bool down);
    void OnButton(const RawEvent& event, bool down);

    MessageQueue& m_queue;
    HWND m_target = nullptr;
    bool m_doubleClicks = false;
    std::array<bool, 256> m_keys{};
    std::array<bool, 3> m_buttons{};
    POINT m_cursor{-1, -1};

    // The press that may start a double click.
    bool m_havePress = false;
    int m_pressButton = 0;
    std::int64_t m_pressMillis = 0;
    POINT m_pressPoint{0, 0};
};

}  // namespace platform
