// Puts finished frames on the SDL window's surface, scaled and letterboxed, sending only what changed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/win/Types.h"

struct SDL_Window;
struct SDL_Rect;

namespace platform {

class WindowPresenter {
public:
    // The smallest rectangle holding every pixel that differs between two frames; none when they are equal.
    static std::optional<RECT> ChangedRect(const std::uint8_t* before, const std::uint8_t* after, int width,
                                           int height, int pitch);

    void Attach(SDL_Window* window, int frameWidth, int frameHeight);
    void Detach();
    // The window's surface must be filled anew: after an expose or a change of size.
    void Invalidate() { m_stale = true; }
    void Resized(int windowWidth, int windowHeight)
    {
        Layout(windowWidth, windowHeight);
        m_stale = true;
    }

    void PresentBlack();
    // `area` is what changed since the last frame; without it the presenter compares the frames itself.
    void Present(const std::uint8_t* pixels, int width, int height, int pitch, const RECT* area);

    // Window pixels to frame pixels, through the letterbox.
    POINT ToFrame(int x, int y) const;

private:
    void Layout(int windowWidth, int windowHeight);
    SDL_Rect* Scaled(const RECT& frameRect, SDL_Rect* out) const;

    SDL_Window* m_window = nullptr;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    // The frame on screen, rows of frameWidth * 4 bytes, while m_lastKept; empty until a frame comes without its
    // changed area.
    std::vector<std::uint8_t> m_last;
    bool m_lastKept = false;
    bool m_stale = true;
    // Letterbox: the frame is shown at m_scale, its top-left corner at (m_offsetX, m_offsetY).
    double m_scale = 1.0;
    int m_offsetX = 0;
    int m_offsetY = 0;
};

}  // namespace platform
