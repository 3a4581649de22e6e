// The yardstick of the program benchmark: the least an SDL2 program does to show an 800x600 frame on the same X
// server. It plays a moving full-window pattern at 25 frames a second until Esc (the program's instruction video),
// then waits for events, and draws a full frame for every mouse move (the program's drag). SIGTERM ends it.
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A gradient whose phase moves with `step`: never a single colour, so the benchmark sees content at once.
void Draw(SDL_Window* window, int step)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    if (surface->format->BytesPerPixel != 4) return;
    SDL_LockSurface(surface);
    // One row of the gradient, shifted per row: the frame costs what copying it costs.
    std::vector<std::uint32_t> row(static_cast<std::size_t>(surface->w) + 256);
    for (std::size_t x = 0; x < row.size(); ++x) {
        row[x] = SDL_MapRGB(surface->format, static_cast<Uint8>(x + static_cast<std::size_t>(step)), 0x30, 0x60);
    }
    for (int y = 0; y < surface->h; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch, row.data() + (y & 255),
                    static_cast<std::size_t>(surface->w) * 4);
    }
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window);
}

}  // namespace

int main(int, char**)
{
    // As the program does: no OpenGL behind the window's framebuffer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    // A plain window over the 800x600 screen: without a window manager nobody would answer a request for full screen.
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 800, 600, SDL_WINDOW_BORDERLESS);
    if (window == nullptr) return 1;
    int step = 0;
    Draw(window, step);
    bool playing = true;
    Uint32 nextFrame = SDL_GetTicks() + 40;
    for (;;) {
        SDL_Event event;
        const int timeout = playing ? static_cast<int>(SDL_max(0, static_cast<int>(nextFrame - SDL_GetTicks()))) : -1;
        if (SDL_WaitEventTimeout(&event, timeout) != 0) {
            if (event.type == SDL_QUIT) break;
            if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) playing = false;
            if (event.type == SDL_MOUSEMOTION) Draw(window, ++step);
            continue;
        }
        if (playing && !SDL_TICKS_PASSED(SDL_GetTicks(), nextFrame)) continue;
        if (playing) {
            Draw(window, ++step);
            nextFrame += 40;
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
