#include "platform/sdl2/WindowPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// The frame pixel that a window pixel shows, `at` counted from where the frame starts on the window: the one under
// the window pixel's centre. Below zero or past the frame for a pixel of the bars.
int SourceOf(int at, int frameSize, int shownSize)
{
    const std::int64_t centre = (2 * static_cast<std::int64_t>(at) + 1) * frameSize;
    const std::int64_t span = 2 * static_cast<std::int64_t>(shownSize);
    return static_cast<int>(centre >= 0 ? centre / span : -((span - 1 - centre) / span));
}

void MakeMapping(int frameSize, int shownSize, std::vector<int>& source, std::vector<int>& first)
{
    source.resize(static_cast<std::size_t>(shownSize));
    for (int at = 0; at < shownSize; ++at) source[static_cast<std::size_t>(at)] = SourceOf(at, frameSize, shownSize);
    first.resize(static_cast<std::size_t>(frameSize) + 1);
    int at = 0;
    for (int f = 0; f <= frameSize; ++f) {
        while (at < shownSize && source[static_cast<std::size_t>(at)] < f) ++at;
        first[static_cast<std::size_t>(f)] = at;
    }
}

}  // namespace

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
    m_windowWidth = 0;
    m_windowHeight = 0;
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
    if (windowWidth == m_windowWidth && windowHeight == m_windowHeight) return;
    const double scale =
        std::min(static_cast<double>(windowWidth) / m_frameWidth, static_cast<double>(windowHeight) / m_frameHeight);
    const int shownWidth = std::clamp(static_cast<int>(std::lround(m_frameWidth * scale)), 1, windowWidth);
    const int shownHeight = std::clamp(static_cast<int>(std::lround(m_frameHeight * scale)), 1, windowHeight);
    const int left = (windowWidth - shownWidth) / 2;
    const int top = (windowHeight - shownHeight) / 2;
    m_shown = RECT{left, top, left + shownWidth, top + shownHeight};
    m_windowWidth = windowWidth;
    m_windowHeight = windowHeight;
    MakeMapping(m_frameWidth, shownWidth, m_sourceColumn, m_firstColumn);
    MakeMapping(m_frameHeight, shownHeight, m_sourceRow, m_firstRow);
}

POINT WindowPresenter::ToFrame(int x, int y) const
{
    if (m_sourceColumn.empty()) return POINT{x, y};
    return POINT{SourceOf(x - m_shown.left, m_frameWidth, m_shown.right - m_shown.left),
                 SourceOf(y - m_shown.top, m_frameHeight, m_shown.bottom - m_shown.top)};
}

RECT WindowPresenter::ToWindow(const RECT& r) const
{
    if (m_firstColumn.empty()) return RECT{0, 0, 0, 0};
    const auto first = [](const std::vector<int>& table, LONG frame) {
        return table[static_cast<std::size_t>(std::clamp<LONG>(frame, 0, static_cast<LONG>(table.size()) - 1))];
    };
    const RECT out{m_shown.left + first(m_firstColumn, r.left), m_shown.top + first(m_firstRow, r.top),
                   m_shown.left + first(m_firstColumn, r.right), m_shown.top + first(m_firstRow, r.bottom)};
    if (out.left >= out.right || out.top >= out.bottom) return RECT{0, 0, 0, 0};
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
    if (surface->w != m_windowWidth || surface->h != m_windowHeight) {
        Layout(surface->w, surface->h);
        if (surface->w != m_windowWidth || surface->h != m_windowHeight) return;
        m_stale = true;
    }

    RECT changed{0, 0, width, height};
    if (!m_stale) {
        std::optional<RECT> diff;
        if (area != nullptr) {
            const RECT inside{std::max<LONG>(area->left, 0), std::max<LONG>(area->top, 0),
                              std::min<LONG>(area->right, width), std::min<LONG>(area->bottom, height)};
            if (inside.left < inside.right && inside.top < inside.bottom) diff = inside;
        } else if (m_lastKept) {
            diff = ChangedRect(m_last.data(), pixels, width, height, pitch);
        } else {
            diff = changed;
        }
        if (!diff) return;
        changed = *diff;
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

    if (m_stale) FillBars(surface);
    // Only the window pixels whose frame pixels changed are written, each with the frame pixel that a whole frame
    // would put there.
    const RECT target = ToWindow(changed);
    const bool shown = target.left < target.right;
    if (shown) {
        if (m_shown.right - m_shown.left == width && m_shown.bottom - m_shown.top == height) {
            Copy(surface, source, sourcePitch, changed, target);
        } else {
            Scale(surface, source, sourcePitch, target);
        }
    }
    if (m_stale) {
        SDL_UpdateWindowSurface(m_window);
    } else if (shown) {
        const SDL_Rect rect{static_cast<int>(target.left), static_cast<int>(target.top),
                            static_cast<int>(target.right - target.left), static_cast<int>(target.bottom - target.top)};
        SDL_UpdateWindowSurfaceRects(m_window, &rect, 1);
    }
    m_stale = false;
}

void WindowPresenter::FillBars(SDL_Surface* surface) const
{
    const int w = surface->w;
    const int h = surface->h;
    const int top = static_cast<int>(m_shown.top);
    const int bottom = static_cast<int>(m_shown.bottom);
    const int left = static_cast<int>(m_shown.left);
    const int right = static_cast<int>(m_shown.right);
    const SDL_Rect bars[] = {{0, 0, w, top}, {0, bottom, w, h - bottom}, {0, top, left, bottom - top},
                             {right, top, w - right, bottom - top}};
    for (const SDL_Rect& bar : bars) {
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, SDL_MapRGB(surface->format, 0, 0, 0));
    }
}

void WindowPresenter::Copy(SDL_Surface* surface, const std::uint8_t* source, int sourcePitch, const RECT& part,
                           const RECT& target)
{
    // B, G, R, A bytes are ARGB8888 words on a little-endian machine. A window of B, G, R and a byte it ignores
    // takes them as they are: read as that layout, the frame goes over in plain copies of its rows.
    const Uint32 layout =
        surface->format->format == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    // The surface is only read from.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(source), m_frameWidth,
                                                            m_frameHeight, 32, sourcePitch, layout);
    if (frame == nullptr) return;
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    SDL_Rect from{static_cast<int>(part.left), static_cast<int>(part.top), static_cast<int>(part.right - part.left),
                  static_cast<int>(part.bottom - part.top)};
    SDL_Rect to{static_cast<int>(target.left), static_cast<int>(target.top), from.w, from.h};
    SDL_BlitSurface(frame, &from, surface, &to);
    SDL_FreeSurface(frame);
}

void WindowPresenter::Scale(SDL_Surface* surface, const std::uint8_t* source, int sourcePitch, const RECT& target)
{
    const int width = static_cast<int>(target.right - target.left);
    const int height = static_cast<int>(target.bottom - target.top);
    // Frame words are the window's own pixels when it is ARGB8888, or RGB888 that ignores the alpha byte; any other
    // layout gets them converted by a plain blit.
    const Uint32 format = surface->format->format;
    const bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    std::uint8_t* out = nullptr;
    std::ptrdiff_t outPitch = 0;
    if (direct) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        outPitch = surface->pitch;
        out = static_cast<std::uint8_t*>(surface->pixels) + target.top * outPitch + target.left * 4;
    } else {
        m_converted.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        out = reinterpret_cast<std::uint8_t*>(m_converted.data());
        outPitch = static_cast<std::ptrdiff_t>(width) * 4;
    }
    const int* columns = m_sourceColumn.data() + (target.left - m_shown.left);
    const int* rows = m_sourceRow.data() + (target.top - m_shown.top);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = out + y * outPitch;
        if (y > 0 && rows[y] == rows[y - 1]) {
            // A frame row shown on several window rows is scaled once.
            std::memcpy(row, row - outPitch, rowBytes);
            continue;
        }
        const auto* from =
            reinterpret_cast<const std::uint32_t*>(source + static_cast<std::ptrdiff_t>(rows[y]) * sourcePitch);
        auto* to = reinterpret_cast<std::uint32_t*>(row);
        for (int x = 0; x < width; ++x) to[x] = from[columns[x]];
    }
    if (direct) {
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        return;
    }
    SDL_Surface* scaled =
        SDL_CreateRGBSurfaceWithFormatFrom(m_converted.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (scaled == nullptr) return;
    SDL_SetSurfaceBlendMode(scaled, SDL_BLENDMODE_NONE);
    SDL_Rect to{static_cast<int>(target.left), static_cast<int>(target.top), width, height};
    SDL_BlitSurface(scaled, nullptr, surface, &to);
    SDL_FreeSurface(scaled);
}

}  // namespace platform
