// The backend for tests: no display, a manual clock, injected input and a frame that tests read.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Backend.h"

namespace platform {

class HeadlessBackend : public Backend {
public:
    const char* Name() const override { return "headless"; }
    bool IsHeadless() const override { return true; }

    bool CreateWindow(const std::wstring& title, int x, int y, int width, int height, bool popup,
                      const WindowLook& look) override;
    void ShowWindow(bool visible) override;
    void DestroyWindow() override;

    void PumpEvents(InputTranslator& translator) override;
    void WaitForEvents(int milliseconds) override;
    void Wake() override;

    std::int64_t NowMicros() override { return m_clock.load(); }
    void SetCursorVisible(bool visible) override { m_cursorVisible = visible; }
    void Present(const std::uint8_t* pixels, int width, int height, int pitch, const RECT* area) override;

    // Test controls.
    void Inject(const RawEvent& event);
    void MouseMove(int x, int y);
    void ButtonDown(MouseButton button, int x, int y);
    void ButtonUp(MouseButton button, int x, int y);
    void Wheel(int steps, int x, int y);
    void KeyDown(int vk, bool repeat = false);
    void KeyUp(int vk);
    void Text(const std::u32string& text);
    void Window(RawEventType type);

    void AdvanceMicros(std::int64_t micros) { m_clock += micros; }
    void AdvanceMillis(std::int64_t millis) { m_clock += millis * 1000; }

    bool HasWindow() const { return m_hasWindow; }
    bool WindowVisible() const { return m_visible; }
    bool CursorVisible() const { return m_cursorVisible; }
    int WindowWidth() const { return m_width; }
    int WindowHeight() const { return m_height; }
    const std::wstring& Title() const { return m_title; }

    // The last presented frame: B, G, R, A bytes, width x 4 per row.
    const std::vector<std::uint8_t>& Frame() const { return m_frame; }
    int FrameWidth() const { return m_frameWidth; }
    int FrameHeight() const { return m_frameHeight; }
    int FramesPresented() const { return m_framesPresented; }
    // What the last presentation sent, in frame pixels; empty when it sent nothing.
    const RECT& LastSentArea() const { return m_lastSent; }
    // The pixel at (x, y) as 0xAARRGGBB, or 0 outside the frame.
    std::uint32_t PixelAt(int x, int y) const;

private:
    void InjectPointer(RawEventType type, int x, int y, MouseButton button = MouseButton::Left, int wheelSteps = 0);

    std::atomic<std::int64_t> m_clock{1'000'000};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_woken = false;
    std::deque<RawEvent> m_pending;

    bool m_hasWindow = false;
    bool m_visible = false;
    bool m_cursorVisible = true;
    int m_width = 0;
    int m_height = 0;
    std::wstring m_title;

    std::vector<std::uint8_t> m_frame;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    int m_framesPresented = 0;
    RECT m_lastSent{0, 0, 0, 0};
};

// Selects a fresh headless backend (and a fresh platform state) and returns it.
HeadlessBackend& UseHeadless();

}  // namespace platform
