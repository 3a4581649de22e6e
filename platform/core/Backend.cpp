#include "platform/core/Backend.h"

#include "platform/core/PlatformState.h"
#include "platform/sdl2/Sdl2Backend.h"

namespace platform {

namespace {

std::unique_ptr<Backend>& BackendSlot()
{
    static std::unique_ptr<Backend> backend;
    return backend;
}

}  // namespace

Backend& CurrentBackend()
{
    auto& slot = BackendSlot();
    if (!slot) slot = std::make_unique<Sdl2Backend>();
    return *slot;
}

void SetBackend(std::unique_ptr<Backend> backend)
{
    ResetPlatformState();
    BackendSlot() = std::move(backend);
}

PlatformState& State()
{
    static PlatformState state;
    return state;
}

void ResetPlatformState()
{
    auto& state = State();
    state.queue.Clear();
    state.translator.Reset();
    state.classes.clear();
    state.windows.clear();
    state.cursorCount = 0;
}

HWND__* FindWindowRecord(HWND hwnd)
{
    if (hwnd == nullptr) return nullptr;
    for (auto& w : State().windows) {
        if (w.get() == hwnd && !w->destroyed) return w.get();
    }
    return nullptr;
}

}  // namespace platform
