#include "platform/core/InputTranslator.h"

#include <cstdlib>

#include "platform/core/MessageQueue.h"
#include "platform/win/Kernel.h"
#include "platform/win/Messages.h"

namespace platform {

namespace {

constexpr UINT kDownMessages[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
constexpr UINT kUpMessages[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
constexpr UINT kDoubleMessages[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
constexpr WPARAM kButtonBits[3] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};

int Index(MouseButton button)
{
    switch (button) {
    case MouseButton::Left: return 0;
    case MouseButton::Right: return 1;
    case MouseButton::Middle: return 2;
    }
    return 0;
}

}  // namespace

void InputTranslator::SetTarget(HWND hwnd, bool doubleClicks)
{
    m_target = hwnd;
    m_doubleClicks = doubleClicks;
}

void InputTranslator::Reset()
{
    m_target = nullptr;
    m_doubleClicks = false;
    m_keys.fill(false);
    m_buttons.fill(false);
    m_cursor = POINT{-1, -1};
    m_havePress = false;
}

bool InputTranslator::IsKeyDown(int vk) const
{
    switch (vk) {
    case VK_LBUTTON: return m_buttons[0];
    case VK_RBUTTON: return m_buttons[1];
    case VK_MBUTTON: return m_buttons[2];
    default: return vk >= 0 && vk < 256 && m_keys[static_cast<std::size_t>(vk)];
    }
}

WPARAM InputTranslator::MouseKeys() const
{
    WPARAM bits = 0;
    for (int i = 0; i < 3; ++i) {
        if (m_buttons[static_cast<std::size_t>(i)]) bits |= kButtonBits[i];
    }
    if (m_keys[VK_SHIFT]) bits |= MK_SHIFT;
    if (m_keys[VK_CONTROL]) bits |= MK_CONTROL;
    return bits;
}

void InputTranslator::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_target == nullptr) return;
    m_queue.Post(MakeMessage(m_target, message, wParam, lParam, m_cursor));
}

void InputTranslator::OnKey(const RawEvent& event, bool down)
{
    if (event.key <= 0 || event.key > 255) return;
    const auto vk = static_cast<std::size_t>(event.key);
    const bool wasDown = m_keys[vk];
    const bool altHeld = m_keys[VK_MENU];
    const bool ctrlHeld = m_keys[VK_CONTROL];
    m_keys[vk] = down;

    // Alt turns key messages into system ones, except together with Ctrl (AltGr); F10 is a system key too.
    const bool system = (altHeld && !ctrlHeld) || (down && event.key == VK_MENU && !ctrlHeld) || event.key == VK_F10;

    LPARAM lParam = 1;
    lParam |= static_cast<LPARAM>(event.scanCode & 0xFF) << 16;
    if (event.extended) lParam |= KF_EXTENDED_BIT;
    if (system && (altHeld || event.key == VK_MENU)) lParam |= KF_ALTDOWN_BIT;
    if (down) {
        if (wasDown || event.repeat) lParam |= KF_REPEAT_BIT;
        Post(system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, lParam);
    } else {
        lParam |= KF_REPEAT_BIT | KF_UP_BIT;
        Post(system ? WM_SYSKEYUP : WM_KEYUP, vk, lParam);
    }
}

void InputTranslator::OnButton(const RawEvent& event, bool down)
{
    const int index = Index(event.button);
    const auto i = static_cast<std::size_t>(index);
    m_cursor = POINT{event.x, event.y};
    m_buttons[i] = down;
    const LPARAM point = MAKELPARAM(event.x, event.y);
    if (!down) {
        Post(kUpMessages[index], MouseKeys(), point);
        return;
    }
    const std::int64_t now = timeGetTime();
    const bool isDouble = m_doubleClicks && m_havePress && m_pressButton == index &&
                          now - m_pressMillis <= kDoubleClickMillis &&
                          std::abs(event.x - m_pressPoint.x) <= kDoubleClickHalfBox &&
                          std::abs(event.y - m_pressPoint.y) <= kDoubleClickHalfBox;
    if (isDouble) {
        // A double click consumes the press: a third quick press starts over.
        m_havePress = false;
        Post(kDoubleMessages[index], MouseKeys(), point);
        return;
    }
    m_havePress = true;
    m_pressButton = index;
    m_pressMillis = now;
    m_pressPoint = m_cursor;
    Post(kDownMessages[index], MouseKeys(), point);
}

void InputTranslator::Translate(const RawEvent& event)
{
    switch (event.type) {
    case RawEventType::KeyDown: OnKey(event, true); break;
    case RawEventType::KeyUp: OnKey(event, false); break;
    case RawEventType::Text:
        for (char32_t c : event.text) {
            if (c < 0x20 || c == 0x7F) continue;  // control characters come from TranslateMessage
            Post(WM_CHAR, static_cast<WPARAM>(c), 1);
        }
        break;
    case RawEventType::MouseMove:
        m_cursor = POINT{event.x, event.y};
        Post(WM_MOUSEMOVE, MouseKeys(), MAKELPARAM(event.x, event.y));
        break;
    case RawEventType::ButtonDown: OnButton(event, true); break;
    case RawEventType::ButtonUp: OnButton(event, false); break;
    case RawEventType::Wheel:
        m_cursor = POINT{event.x, event.y};
        Post(WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseKeys()), event.wheelSteps * WHEEL_DELTA),
             MAKELPARAM(event.x, event.y));
        break;
    case RawEventType::MouseLeave: m_cursor = POINT{-1, -1}; break;
    case RawEventType::Shown: Post(WM_SHOWWINDOW, TRUE, 0); break;
    case RawEventType::Hidden: Post(WM_SHOWWINDOW, FALSE, 0); break;
    case RawEventType::Minimized: Post(WM_SIZE, SIZE_MINIMIZED, 0); break;
    case RawEventType::Restored: Post(WM_SIZE, SIZE_RESTORED, MAKELPARAM(event.x, event.y)); break;
    case RawEventType::Exposed: Post(WM_PAINT, 0, 0); break;
    case RawEventType::CloseRequested: Post(WM_CLOSE, 0, 0); break;
    case RawEventType::MoveSizeStart: Post(WM_ENTERSIZEMOVE, 0, 0); break;
    case RawEventType::MoveSizeEnd: Post(WM_EXITSIZEMOVE, 0, 0); break;
    }
}

}  // namespace platform
