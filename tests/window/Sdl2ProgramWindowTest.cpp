// The program's window on a real X server: full size, a skin picture on screen, a button clicked from outside.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>

#include "framework/controls/IMButtonBase.h"
#include "framework/render/IMResourceManager.h"
#include "framework/window/IMWindow.h"
#include "platform/sdl2/Sdl2Backend.h"
#include "support/ScopedState.h"

namespace {

// The colour the X server shows at a point of the screen, as 0xRRGGBB.
unsigned long ScreenPixel(int x, int y)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 0;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = image != nullptr ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
    if (image != nullptr) XDestroyImage(image);
    XCloseDisplay(display);
    return pixel;
}

}  // namespace

TEST(Sdl2ProgramWindow, ShowsTheSkinAndAButtonTakesAClick)
{
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server";
    const testing_support::ScopedNoSessionBus noBus;
    auto owned = std::make_unique<platform::Sdl2Backend>();
    platform::Sdl2Backend* backend = owned.get();
    platform::SetBackend(std::move(owned));
    const RECT position{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT + 800, CW_USEDEFAULT + 600};
    IMWindow* window = IMWindow::Create(nullptr, &position, L"Test", false, nullptr);
    ASSERT_NE(backend->Window(), nullptr);
    int x = -1, y = -1, w = 0, h = 0;
    SDL_GetWindowPosition(backend->Window(), &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    SDL_GetWindowSize(backend->Window(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);

    window->AddPicture(0, 0, L"DefaultBackGround", 0, 0xFFFFFFFF);
    auto* button = window->AddButton(300, 260, L"PrintButton", L"PrintButton", L"PrintButtonNuv", L"PrintButtonKlick", 1);
    int clicks = 0;
    button->ConnectClick([&](const IMMouseEvent&) -> long {
        ++clicks;
        return 0;
    });
    // The loop runs until the condition holds, in real time, at most a minute: a busy machine is slow, not wrong.
    const auto runUntil = [&](const auto& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        MSG msg{};
        while (!condition() && std::chrono::steady_clock::now() < end) IMWindow::RunPass(msg);
        return condition();
    };
    // The screen shows the skin's background where the program drew it.
    const D3DCOLOR background = [] {
        D3DCOLOR texel = 0;
        IMResourceManager* rm = IMResourceManager::s_instance;
        rm->ReadTexel(rm->FindTexture(L"DefaultBackGround"), 5, 5, &texel);
        return texel & 0xFFFFFF;
    }();
    EXPECT_TRUE(runUntil([&] { return ScreenPixel(5, 5) == background; })) << "the skin is on the screen";

    // The pointer comes onto the button from elsewhere, as a hand brings it: the X server keeps the pointer where an
    // earlier run left it, and a press with no move over the button since it appeared reaches no control.
    const RECT r = button->GetRect();
    const std::string command = "xdotool mousemove 1 1 mousemove " + std::to_string((r.left + r.right) / 2) + " " +
                                std::to_string((r.top + r.bottom) / 2) + " click 1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(runUntil([&] { return clicks != 0; }));
    EXPECT_EQ(clicks, 1);
    delete window;
}
