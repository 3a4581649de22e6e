// Sending a finished 800x600 frame to a window of a classroom screen's size: a stroke's box and the whole frame,
// unscaled and scaled. The window is SDL's dummy one, so the figure is the presenter's own work, not the X server's.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/sdl2/WindowPresenter.h"

namespace {

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;

void Send(benchmark::State& state)
{
    const int windowWidth = static_cast<int>(state.range(0));
    const int windowHeight = static_cast<int>(state.range(1));
    const bool whole = state.range(2) != 0;
    // The dummy driver serves only when asked for by name, whatever the environment says.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_VideoInit("dummy") != 0) {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, windowWidth, windowHeight, SDL_WINDOW_HIDDEN);
    platform::WindowPresenter presenter;
    presenter.Attach(window, kFrameWidth, kFrameHeight);
    std::vector<std::uint32_t> frames[2];
    for (int f = 0; f < 2; ++f) {
        frames[f].resize(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
        for (std::size_t i = 0; i < frames[f].size(); ++i) {
            frames[f][i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u + static_cast<std::size_t>(f));
        }
    }
    const auto bytes = [&](int f) { return reinterpret_cast<const std::uint8_t*>(frames[f].data()); };
    presenter.Present(bytes(0), kFrameWidth, kFrameHeight, kFrameWidth * 4, nullptr);
    // A stroke's box near the middle of the work picture, or everything.
    const RECT area = whole ? RECT{0, 0, kFrameWidth, kFrameHeight} : RECT{463, 215, 479, 233};
    int f = 1;
    for (auto _ : state) {
        presenter.Present(bytes(f), kFrameWidth, kFrameHeight, kFrameWidth * 4, &area);
        f ^= 1;
    }
    presenter.Detach();
    SDL_DestroyWindow(window);
    SDL_VideoQuit();
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

}  // namespace

BENCHMARK(Send)
    ->ArgNames({"window_w", "window_h", "whole"})
    ->Args({800, 600, 0})
    ->Args({800, 600, 1})
    ->Args({1366, 768, 0})
    ->Args({1366, 768, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1});
