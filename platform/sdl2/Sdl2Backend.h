// The real backend: one SDL2 window, full screen, with the 800x600 frame scaled and letterboxed on its surface.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/core/Backend.h"
#include "platform/sdl2/EventWaiter.h"
#include "platform/sdl2/WindowPresenter.h"

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace platform {

class Sdl2Backend : public Backend {
public:
    Sdl2Backend();
    ~Sdl2Backend() override;

    const char* Name() const override { return "sdl2"; }
    bool IsHeadless() const override { return false; }

    bool CreateWindow(const std::wstring& title, int x, int y, int width, int height, bool popup,
                      const WindowLook& look) override;
    void ShowWindow(bool visible) override;
    void DestroyWindow() override;

    void PumpEvents(InputTranslator& translator) override;
    void WaitForEvents(int milliseconds) override;
    void Wake() override;

    std::int64_t NowMicros() override;
    void SetCursorVisible(bool visible) override;
    void Present(const std::uint8_t* pixels, int width, int height, int pitch, const RECT* area) override;

    SDL_Window* Window() const { return m_window; }

private:
    bool InitVideo();
    static void NoDisplay();
    void ApplyLook(const WindowLook& look);
    void Translate(const SDL_Event& event, InputTranslator& translator);

    bool m_videoReady = false;
    std::uint32_t m_wakeEvent = 0;
    SDL_Window* m_window = nullptr;
    SDL_Cursor* m_arrow = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_presented = false;
    EventWaiter m_waiter;
    WindowPresenter m_presenter;
    static constexpr std::int64_t kPumpAnywayMicros = 250'000;
    std::int64_t m_lastPump = 0;
    std::int64_t m_refreshMicros = 16'667;
    std::int64_t m_lastPresent = 0;
};

// Maps an SDL scancode to a virtual-key code; 0 when it has none.
int VirtualKeyFromScancode(int scancode);

}  // namespace platform
