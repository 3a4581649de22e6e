#include "platform/headless/HeadlessBackend.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/core/InputTranslator.h"

namespace platform {

bool HeadlessBackend::CreateWindow(const std::wstring& title, int, int, int width, int height, bool, const WindowLook&)
{
    m_hasWindow = true;
    m_visible = false;
    m_width = width;
    m_height = height;
    m_title = title;
    return true;
}

void HeadlessBackend::ShowWindow(bool visible) { m_visible = visible; }

void HeadlessBackend::DestroyWindow()
{
    m_hasWindow = false;
    m_visible = false;
}

void HeadlessBackend::PumpEvents(InputTranslator& translator)
{
    std::deque<RawEvent> events;
    {
        std::lock_guard lock(m_mutex);
        events.swap(m_pending);
    }
    for (const RawEvent& e : events) translator.Translate(e);
}

void HeadlessBackend::WaitForEvents(int milliseconds)
{
    if (milliseconds == 0) return;
    std::unique_lock lock(m_mutex);
    if (milliseconds < 0) {
        m_wake.wait(lock, [&] { return m_woken || !m_pending.empty(); });
    } else {
        m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return m_woken || !m_pending.empty(); });
    }
    m_woken = false;
}

void HeadlessBackend::Wake()
{
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_wake.notify_all();
}

void HeadlessBackend::Present(const std::uint8_t* pixels, int width, int height, int pitch, const RECT* area)
{
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    // Like a window, the frame keeps what was not sent: a frame of another size starts over, whole.
    RECT sent{0, 0, width, height};
    if (area != nullptr && width == m_frameWidth && height == m_frameHeight) {
        sent = RECT{std::clamp<LONG>(area->left, 0, width), std::clamp<LONG>(area->top, 0, height),
                    std::clamp<LONG>(area->right, 0, width), std::clamp<LONG>(area->bottom, 0, height)};
    }
    if (sent.left >= sent.right || sent.top >= sent.bottom) sent = RECT{0, 0, 0, 0};
    m_lastSent = sent;
    m_frameWidth = width;
    m_frameHeight = height;
    m_frame.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (LONG y = sent.top; y < sent.bottom && sent.left < sent.right; ++y) {
        std::memcpy(m_frame.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                      static_cast<std::size_t>(sent.left)) * 4,
                    pixels + static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(sent.left) * 4,
                    static_cast<std::size_t>(sent.right - sent.left) * 4);
    }
    ++m_framesPresented;
}

std::uint32_t HeadlessBackend::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_frameWidth || y >= m_frameHeight) return 0;
    const std::uint8_t* p = m_frame.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_frameWidth) +
                                              static_cast<std::size_t>(x)) * 4;
    return (static_cast<std::uint32_t>(p[3]) << 24) | (static_cast<std::uint32_t>(p[2]) << 16) |
           (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
}

void HeadlessBackend::Inject(const RawEvent& event)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(event);
    }
    m_wake.notify_all();
}

void HeadlessBackend::InjectPointer(RawEventType type, int x, int y, MouseButton button, int wheelSteps)
{
    RawEvent e;
    e.type = type;
    e.button = button;
    e.wheelSteps = wheelSteps;
    e.x = x;
    e.y = y;
    Inject(e);
}

void HeadlessBackend::MouseMove(int x, int y) { InjectPointer(RawEventType::MouseMove, x, y); }

void HeadlessBackend::ButtonDown(MouseButton button, int x, int y)
{
    InjectPointer(RawEventType::ButtonDown, x, y, button);
}

void HeadlessBackend::ButtonUp(MouseButton button, int x, int y) { InjectPointer(RawEventType::ButtonUp, x, y, button); }

void HeadlessBackend::Wheel(int steps, int x, int y) { InjectPointer(RawEventType::Wheel, x, y, MouseButton::Left, steps); }

void HeadlessBackend::KeyDown(int vk, bool repeat)
{
    RawEvent e;
    e.type = RawEventType::KeyDown;
    e.key = vk;
    e.repeat = repeat;
    Inject(e);
}

void HeadlessBackend::KeyUp(int vk)
{
    RawEvent e;
    e.type = RawEventType::KeyUp;
    e.key = vk;
    Inject(e);
}

void HeadlessBackend::Text(const std::u32string& text)
{
    RawEvent e;
    e.type = RawEventType::Text;
    e.text = text;
    Inject(e);
}

void HeadlessBackend::Window(RawEventType type)
{
    RawEvent e;
    e.type = type;
    e.x = m_width;
    e.y = m_height;
    Inject(e);
}

HeadlessBackend& UseHeadless()
{
    auto backend = std::make_unique<HeadlessBackend>();
    HeadlessBackend& ref = *backend;
    SetBackend(std::move(backend));
    return ref;
}

}  // namespace platform
