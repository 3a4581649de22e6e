#include "platform/sdl2/WindowPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

std::optional<RECT> WindowPresenter::ChangedRect(const std::uint8_t* before, const std::uint8_t* after, int width,
                                                 int height, int pitch)
{
    RECT r{width, height, 0, 0};
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const auto* a = reinterpret_cast<const std::uint32_t*>(before + static_cast<std::ptrdiff_t>(y) * pitch);
        const auto* b = reinterpret_cast<const std::uint32_t*>(after + static_cast<std::ptrdiff_t>(y) * pitch);
        if (std::memcmp(a, b, rowBytes) == 0) continue;
        int first = 0;
        while (a[first] == b[first]) ++first;
        int last = width - 1;
        while (a[last] == b[last]) --last;
        r.left = std::min<LONG>(r.left, first);
        r.right = std::max<LONG>(r.right, last + 1);
        r.top = std::min<LONG>(r.top, y);
        r.bottom = y + 1;
    }
    if (r.left >= r.right) return std::nullopt;
    return r;
}

void WindowPresenter::Attach(SDL_Window* window, int frameWidth, int frameHeight)
{
    m_window = window;
    m_frameWidth = frameWidth;
    m_frameHeight = frameHeight;
    // The copy is made by the first frame that comes without its changed area: a caller that always says what
    // changed never pays for a second frame.
    m_last.clear();
    m_last.shrink_to_fit();
    m_lastKept = false;
    m_stale = true;
    int w = frameWidth;
    int h = frameHeight;
    SDL_GetWindowSize(window, &w, &h);
    Layout(w, h);
}

void WindowPresenter::Detach()
{
    m_window = nullptr;
    m_last.clear();
}

void WindowPresenter::Layout(int windowWidth, int windowHeight)
{
    if (m_frameWidth <= 0 || m_frameHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return;
    m_scale = std::min(static_cast<double>(windowWidth) / m_frameWidth, static_cast<double>(windowHeight) / m_frameHeight);
    m_offsetX = (windowWidth - static_cast<int>(std::lround(m_frameWidth * m_scale))) / 2;
    m_offsetY = (windowHeight - static_cast<int>(std::lround(m_frameHeight * m_scale))) / 2;
}

POINT WindowPresenter::ToFrame(int x, int y) const
{
    return POINT{static_cast<LONG>(std::floor((x - m_offsetX) / m_scale)),
                 static_cast<LONG>(std::floor((y - m_offsetY) / m_scale))};
}

SDL_Rect* WindowPresenter::Scaled(const RECT& r, SDL_Rect* out) const
{
    const int x0 = m_offsetX + static_cast<int>(std::floor(r.left * m_scale));
    const int y0 = m_offsetY + static_cast<int>(std::floor(r.top * m_scale));
    const int x1 = m_offsetX + static_cast<int>(std::ceil(r.right * m_scale));
    const int y1 = m_offsetY + static_cast<int>(std::ceil(r.bottom * m_scale));
    *out = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    return out;
}

void WindowPresenter::PresentBlack()
{
    if (m_window == nullptr) return;
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (surface == nullptr) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(m_window);
    std::fill(m_last.begin(), m_last.end(), 0);
    m_lastKept = !m_last.empty();
}

void WindowPresenter::Present(const std::uint8_t* pixels, int width, int height, int pitch, const RECT* area)
{
    if (m_window == nullptr || pixels == nullptr || width != m_frameWidth || height != m_frameHeight) return;
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (surface == nullptr) return;
    if (m_stale) Layout(surface->w, surface->h);

    RECT changed{0, 0, width, height};
    if (!m_stale) {
        std::optional<RECT> diff;
        if (area != nullptr) {
            if (area->left < area->right && area->top < area->bottom) diff = *area;
        } else if (m_lastKept) {
            diff = ChangedRect(m_last.data(), pixels, width, height, pitch);
        } else {
            diff = changed;
        }
        if (!diff) return;
        // One pixel more on each side, so that scaled edges are sampled the same as in a whole-frame blit.
        changed = RECT{std::max<LONG>(diff->left - 1, 0), std::max<LONG>(diff->top - 1, 0),
                       std::min<LONG>(diff->right + 1, width), std::min<LONG>(diff->bottom + 1, height)};
    }
    // A caller that says what changed keeps the whole frame itself: it is read in place, and no copy is kept for
    // comparisons.
    const std::uint8_t* source = pixels;
    int sourcePitch = pitch;
    if (area == nullptr) {
        if (m_last.empty()) m_last.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
        for (LONG y = changed.top; y < changed.bottom; ++y) {
            std::memcpy(m_last.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4 +
                            static_cast<std::size_t>(changed.left) * 4,
                        pixels + static_cast<std::ptrdiff_t>(y) * pitch + changed.left * 4,
                        static_cast<std::size_t>(changed.right - changed.left) * 4);
        }
        source = m_last.data();
        sourcePitch = width * 4;
    }
    m_lastKept = area == nullptr;

    // B, G, R, A bytes are ARGB8888 words on a little-endian machine. A window of B, G, R and a byte it ignores
    // takes them as they are: read as that layout, an unscaled frame goes over in plain copies of its rows.
    const Uint32 layout = m_scale == 1.0 && surface->format->format == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888
                                                                                            : SDL_PIXELFORMAT_ARGB8888;
    // The surface is only read from.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(source), width, height, 32,
                                                            sourcePitch, layout);
    if (frame == nullptr) return;
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    if (m_stale) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect part{static_cast<int>(changed.left), static_cast<int>(changed.top),
                  static_cast<int>(changed.right - changed.left), static_cast<int>(changed.bottom - changed.top)};
    SDL_Rect target;
    Scaled(changed, &target);
    if (m_scale == 1.0) {
        SDL_BlitSurface(frame, &part, surface, &target);
    } else {
        SDL_BlitScaled(frame, &part, surface, &target);
    }
    SDL_FreeSurface(frame);
    if (m_stale) {
        SDL_UpdateWindowSurface(m_window);
    } else {
        SDL_UpdateWindowSurfaceRects(m_window, &target, 1);
    }
    m_stale = false;
}

}  // namespace platform
