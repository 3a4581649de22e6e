#include "platform/sdl2/Sdl2Backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/core/InputTranslator.h"
#include "platform/core/Notice.h"
#include "platform/sdl2/Termination.h"
#include "platform/sdl2/X11Session.h"
#include "platform/text/Utf8.h"
#include "platform/win/Kernel.h"
#include "platform/win/Messages.h"

namespace platform {

Sdl2Backend::Sdl2Backend() = default;

Sdl2Backend::~Sdl2Backend()
{
    WakeOnTermination(-1);
    DestroyWindow();
    if (m_arrow != nullptr) SDL_FreeCursor(m_arrow);
    if (m_videoReady) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Sdl2Backend::InitVideo()
{
    if (m_videoReady) return true;
    // The frame is made in software: keep OpenGL (and its memory and start-up cost) out of the window.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SDL would notice a termination signal only while pumping; ours wake the loop.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    CatchTerminationSignals();
    WakeOnTermination(m_waiter.WakeDescriptor());
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    const bool userChose = chosen != nullptr && *chosen != '\0';
    if (!userChose) {
        // Left alone, SDL falls back to a driver that shows nothing. Wayland is tried only where a compositor is
        // named: its client library complains on standard error when it has nowhere to look.
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland != nullptr && *wayland != '\0' ? "x11,wayland" : "x11");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (userChose) {
            Notice(L"SDL video: " + FromUtf8(SDL_GetError()) + L"\n");
        } else {
            NoDisplay();
        }
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver != nullptr ? driver : "";
    if (!userChose && name != "x11" && name != "wayland") {
        // Nothing on screen for a pupil to see: a driver chosen on purpose (for tests) is another matter.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        NoDisplay();
        return false;
    }
    m_videoReady = true;
    m_wakeEvent = SDL_RegisterEvents(1);
    if (name == "x11") {
        EndProcessWhenDisplayLost();
        // SDL ignores its window's destruction by another client; the raw events show it.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    return true;
}

void Sdl2Backend::NoDisplay()
{
    const char* display = SDL_getenv("DISPLAY");
    const std::wstring named =
        display != nullptr && *display != '\0' ? L"DISPLAY=" + FromUtf8(display) : std::wstring(L"DISPLAY unset");
    Notice(L"No display reachable (" + named + L"): the program needs an X or Wayland display\n");
}

namespace {

// The icon's pixels decoded into `pixels`, which the surface borrows; null when the PNG does not decode.
SDL_Surface* IconSurface(std::span<const unsigned char> png, std::vector<std::uint8_t>& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return nullptr;
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!read) return nullptr;
    const int width = static_cast<int>(image.width);
    return SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, static_cast<int>(image.height), 32, width * 4,
                                              SDL_PIXELFORMAT_RGBA32);
}

}  // namespace

void Sdl2Backend::ApplyLook(const WindowLook& look)
{
    if (!look.iconPng.empty()) {
        std::vector<std::uint8_t> pixels;
        if (SDL_Surface* icon = IconSurface(look.iconPng, pixels)) {
            SDL_SetWindowIcon(m_window, icon);
            SDL_FreeSurface(icon);
        }
    }
    if (look.arrowCursor) {
        // SDL leaves its window's pointer undefined, and an X window without one shows its parent's: where no
        // desktop runs, the root window's X.
        if (m_arrow == nullptr) m_arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        if (m_arrow != nullptr) SDL_SetCursor(m_arrow);
    }
}

bool Sdl2Backend::CreateWindow(const std::wstring& title, int x, int y, int width, int height, bool popup,
                               const WindowLook& look)
{
    if (!InitVideo()) return false;
    DestroyWindow();
    Uint32 flags = SDL_WINDOW_HIDDEN;
    int wx = popup ? 0 : x;
    int wy = popup ? 0 : y;
    int ww = width;
    int wh = height;
    if (popup) {
        flags |= SDL_WINDOW_BORDERLESS;
        SDL_Rect screen{};
        const bool x11 = std::string(SDL_GetCurrentVideoDriver()) == "x11";
        if (x11 && !X11WindowManagerRunning() && SDL_GetDisplayBounds(0, &screen) == 0) {
            // Nobody would grant full screen (and SDL would wait for an answer): cover the screen ourselves.
            wx = screen.x;
            wy = screen.y;
            ww = screen.w;
            wh = screen.h;
        } else {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
    }
    m_window = SDL_CreateWindow(ToUtf8(title).c_str(), wx, wy, ww, wh, flags);
    if (m_window == nullptr) {
        Notice(L"SDL window: " + FromUtf8(SDL_GetError()) + L"\n");
        return false;
    }
    ApplyLook(look);
    m_presenter.Attach(m_window, width, height);
    SDL_DisplayMode mode{};
    const int refresh = SDL_GetWindowDisplayMode(m_window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    m_refreshMicros = 1'000'000 / refresh;
    m_width = width;
    m_height = height;
    m_presented = false;
    SDL_StartTextInput();
    m_waiter.Attach(m_window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(m_window, &info) && info.subsystem == SDL_SYSWM_X11) {
        WatchWindow(info.info.x11.display, info.info.x11.window);
    }
    return true;
}

void Sdl2Backend::ShowWindow(bool visible)
{
    if (m_window == nullptr) return;
    if (visible) {
        SDL_ShowWindow(m_window);
        SDL_RaiseWindow(m_window);
        int w = m_width;
        int h = m_height;
        SDL_GetWindowSize(m_window, &w, &h);
        m_presenter.Resized(w, h);
        if (!m_presented) m_presenter.PresentBlack();
    } else {
        SDL_HideWindow(m_window);
    }
}

void Sdl2Backend::DestroyWindow()
{
    m_waiter.Detach();
    m_presenter.Detach();
    if (m_window != nullptr) SDL_DestroyWindow(m_window);
    ForgetWindow();
    m_window = nullptr;
}

void Sdl2Backend::Present(const std::uint8_t* pixels, int width, int height, int pitch, const RECT* area)
{
    // Frames go out at most once per refresh of the display, as a presentation that waits for the vertical blank.
    // While a pupil drags, the moves that arrive meanwhile are all handled before the next frame.
    const std::int64_t now = NowMicros();
    const std::int64_t due = m_lastPresent + m_refreshMicros;
    if (m_presented && now < due) {
        SDL_Delay(static_cast<Uint32>((due - now + 999) / 1000));
    }
    m_presenter.Present(pixels, width, height, pitch, area);
    m_lastPresent = std::max(now, due);
    m_presented = true;
}

void Sdl2Backend::PumpEvents(InputTranslator& translator)
{
    if (!m_videoReady) return;
    // The loop comes here a thousand times a second: reading the X connection only when it has something keeps
    // an idle program idle. Events SDL queued by itself are taken either way.
    // SDL does some of its work only while pumping (it keeps the screen saver off): pump now and then in any case.
    const std::int64_t now = NowMicros();
    if (m_waiter.InputPending() || now - m_lastPump > kPumpAnywayMicros) {
        m_lastPump = now;
        SDL_PumpEvents();
    }
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Translate(event, translator);
    if (TakeTerminationRequest() || TakeWindowDestroyed()) {
        // Asked to end, or left without a window: the program closes as on the system's close.
        RawEvent raw;
        raw.type = RawEventType::CloseRequested;
        translator.Translate(raw);
    }
}

void Sdl2Backend::WaitForEvents(int milliseconds)
{
    if (!m_videoReady) {
        if (milliseconds > 0) SDL_Delay(static_cast<Uint32>(milliseconds));
        return;
    }
    if (m_waiter.Attached()) {
        m_waiter.Wait(milliseconds);
    } else {
        SDL_WaitEventTimeout(nullptr, milliseconds);
    }
}

void Sdl2Backend::Wake()
{
    if (!m_videoReady) return;
    if (m_waiter.Attached()) {
        m_waiter.Wake();
        return;
    }
    if (m_wakeEvent == static_cast<std::uint32_t>(-1)) return;
    SDL_Event event{};
    event.type = m_wakeEvent;
    SDL_PushEvent(&event);
}

std::int64_t Sdl2Backend::NowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void Sdl2Backend::SetCursorVisible(bool visible)
{
    if (m_videoReady) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

namespace {

MouseButton ButtonOf(Uint8 sdlButton, bool& known)
{
    known = true;
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    default: known = false; return MouseButton::Left;
    }
}

std::u32string Utf32(const char* utf8)
{
    std::u32string out;
    for (wchar_t c : FromUtf8(utf8)) out += static_cast<char32_t>(c);
    return out;
}

}  // namespace

void Sdl2Backend::Translate(const SDL_Event& event, InputTranslator& translator)
{
    RawEvent raw;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        raw.type = event.type == SDL_KEYDOWN ? RawEventType::KeyDown : RawEventType::KeyUp;
        raw.key = VirtualKeyFromScancode(event.key.keysym.scancode);
        raw.repeat = event.key.repeat != 0;
        if (raw.key == 0) return;
        const int sc = event.key.keysym.scancode;
        raw.extended = sc == SDL_SCANCODE_RCTRL || sc == SDL_SCANCODE_RALT || sc == SDL_SCANCODE_KP_ENTER ||
                       sc == SDL_SCANCODE_KP_DIVIDE || (sc >= SDL_SCANCODE_INSERT && sc <= SDL_SCANCODE_UP);
        break;
    }
    case SDL_TEXTINPUT:
        raw.type = RawEventType::Text;
        raw.text = Utf32(event.text.text);
        break;
    case SDL_MOUSEMOTION: {
        raw.type = RawEventType::MouseMove;
        const POINT at = m_presenter.ToFrame(event.motion.x, event.motion.y);
        raw.x = at.x;
        raw.y = at.y;
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool known = false;
        raw.button = ButtonOf(event.button.button, known);
        if (!known) return;
        raw.type = event.type == SDL_MOUSEBUTTONDOWN ? RawEventType::ButtonDown : RawEventType::ButtonUp;
        const POINT at = m_presenter.ToFrame(event.button.x, event.button.y);
        raw.x = at.x;
        raw.y = at.y;
        break;
    }
    case SDL_MOUSEWHEEL: {
        raw.type = RawEventType::Wheel;
        raw.wheelSteps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        const POINT at = translator.Cursor();
        raw.x = at.x;
        raw.y = at.y;
        break;
    }
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SHOWN: raw.type = RawEventType::Shown; break;
        case SDL_WINDOWEVENT_HIDDEN: raw.type = RawEventType::Hidden; break;
        case SDL_WINDOWEVENT_MINIMIZED: raw.type = RawEventType::Minimized; break;
        case SDL_WINDOWEVENT_RESTORED:
            raw.type = RawEventType::Restored;
            raw.x = m_width;
            raw.y = m_height;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            m_presenter.Invalidate();
            raw.type = RawEventType::Exposed;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            m_presenter.Resized(event.window.data1, event.window.data2);
            return;
        case SDL_WINDOWEVENT_LEAVE: raw.type = RawEventType::MouseLeave; break;
        case SDL_WINDOWEVENT_CLOSE: raw.type = RawEventType::CloseRequested; break;
        default: return;
        }
        break;
    case SDL_SYSWMEVENT:
        if (event.syswm.msg->subsystem == SDL_SYSWM_X11) NoteX11Event(event.syswm.msg->msg.x11.event);
        return;
    default:
        return;  // the wake event and everything else
    }
    translator.Translate(raw);
}

int VirtualKeyFromScancode(int scancode)
{
    // Scancodes are positions, as virtual keys of letters and digits are on every layout.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return '0';
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return VK_F1 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
        return VK_NUMPAD1 + (scancode - SDL_SCANCODE_KP_1);
    }
    switch (scancode) {
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    default: return 0;
    }
}

}  // namespace platform
