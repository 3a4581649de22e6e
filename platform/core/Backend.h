// The interface behind which the real (SDL2) and the headless backends sit.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/core/RawEvent.h"
#include "platform/win/Types.h"

namespace platform {

class InputTranslator;

// What the window's class asks of its look: its icon (a PNG, none when empty), and the arrow as its pointer.
struct WindowLook {
    std::span<const unsigned char> iconPng;
    bool arrowCursor = false;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual const char* Name() const = 0;
    virtual bool IsHeadless() const = 0;

    // The one window. Creation makes it hidden; the size is in client pixels.
    virtual bool CreateWindow(const std::wstring& title, int x, int y, int width, int height, bool popup,
                              const WindowLook& look) = 0;
    virtual void ShowWindow(bool visible) = 0;
    virtual void DestroyWindow() = 0;

    // Moves pending native events into the translator. Called from the UI thread only.
    virtual void PumpEvents(InputTranslator& translator) = 0;
    // Blocks until native input arrives, Wake is called or the time-out passes.
    virtual void WaitForEvents(int milliseconds) = 0;
    // Ends a WaitForEvents early; callable from any thread.
    virtual void Wake() = 0;

    // Microseconds on a monotonic clock.
    virtual std::int64_t NowMicros() = 0;

    virtual void SetCursorVisible(bool visible) = 0;

    // Shows one finished frame of B, G, R, A bytes. Only `area` of it changed since the last one; null: all of it.
    virtual void Present(const std::uint8_t* pixels, int width, int height, int pitch, const RECT* area) = 0;
};

// The active backend; the real one unless a test selected the headless one first.
Backend& CurrentBackend();
void SetBackend(std::unique_ptr<Backend> backend);
void ResetPlatformState();

}  // namespace platform
