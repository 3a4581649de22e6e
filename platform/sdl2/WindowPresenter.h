// Puts finished frames on the SDL window's surface, scaled and letterboxed, sending only what changed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/win/Types.h"

struct SDL_Window;
struct SDL_Surface;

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

    // Window pixels to frame pixels, through the letterbox: inside the frame, the frame pixel that the window pixel
    // shows, so that a press lands on what the pupil sees under the pointer.
    POINT ToFrame(int x, int y) const;
    // The window pixels that show pixels of the frame rectangle; empty when the frame is shown smaller and none of
    // them is on screen.
    RECT ToWindow(const RECT& frameRect) const;

private:
    void Layout(int windowWidth, int windowHeight);
    void FillBars(SDL_Surface* surface) const;
    void Copy(SDL_Surface* surface, const std::uint8_t* source, int sourcePitch, const RECT& part, const RECT& target);
    void Scale(SDL_Surface* surface, const std::uint8_t* source, int sourcePitch, const RECT& target);

    SDL_Window* m_window = nullptr;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    // The frame on screen, rows of frameWidth * 4 bytes, while m_lastKept; empty until a frame comes without its
    // changed area.
    std::vector<std::uint8_t> m_last;
    bool m_lastKept = false;
    bool m_stale = true;
    // Letterbox: the window of that size shows the frame in m_shown, the rest is black bars.
    int m_windowWidth = 0;
    int m_windowHeight = 0;
    RECT m_shown{0, 0, 0, 0};
    // The one mapping between frame and window, nearest neighbour, made once per size: a whole frame and any part of
    // it read the same frame pixel for a window pixel. Per window column of m_shown (from its left) the frame column
    // it shows; per frame column, and one past the last, the first of those window columns that shows it or one
    // further right. Likewise for rows.
    std::vector<int> m_sourceColumn;
    std::vector<int> m_firstColumn;
    std::vector<int> m_sourceRow;
    std::vector<int> m_firstRow;
    // Scaled pixels on their way to a window whose layout is not the frame's.
    std::vector<std::uint32_t> m_converted;
};

}  // namespace platform
