// The real backend under an X server: the window's geometry, and clicks and keys from outside the program.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/sdl2/Sdl2Backend.h"
#include "support/RecordingWindow.h"
#include "support/ScopedState.h"

using namespace testing_support;

namespace {

bool WaitFor(UINT message, std::vector<Received>& seen, int seconds = 60)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            Log().clear();
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            seen.insert(seen.end(), Log().begin(), Log().end());
            if (msg.message == message) return true;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLEVENTS);
    }
    return false;
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

}  // namespace

TEST(Sdl2Window, OpensAt800x600AndReceivesClicksAndKeys)
{
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server";
    const testing_support::ScopedNoSessionBus noBus;
    auto backendOwner = std::make_unique<platform::Sdl2Backend>();
    auto* backend = backendOwner.get();
    platform::SetBackend(std::move(backendOwner));
    HWND hwnd = MakeWindow();
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOWDEFAULT);
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");

    std::vector<Received> seen;
    EXPECT_TRUE(WaitFor(WM_PAINT, seen)) << "the window is shown";
    int x = -1, y = -1, w = 0, h = 0;
    SDL_GetWindowPosition(backend->Window(), &x, &y);
    SDL_GetWindowSize(backend->Window(), &w, &h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);

    seen.clear();
    ASSERT_EQ(Shell("xdotool mousemove 200 150 sleep 0.1 click 1"), 0);
    ASSERT_TRUE(WaitFor(WM_LBUTTONUP, seen));
    bool sawDown = false;
    for (const auto& r : seen) {
        if (r.message == WM_LBUTTONDOWN) {
            sawDown = true;
            EXPECT_EQ(GET_X_LPARAM(r.lParam), 200);
            EXPECT_EQ(GET_Y_LPARAM(r.lParam), 150);
            EXPECT_EQ(r.wParam, MK_LBUTTON);
        }
    }
    EXPECT_TRUE(sawDown);

    seen.clear();
    ASSERT_EQ(Shell("xdotool key F12 key Return"), 0);
    ASSERT_TRUE(WaitFor(WM_CHAR, seen));
    std::vector<UINT> keys;
    for (const auto& r : seen) {
        if (r.message == WM_KEYDOWN) keys.push_back(static_cast<UINT>(r.wParam));
    }
    EXPECT_EQ(keys, (std::vector<UINT>{VK_F12, VK_RETURN}));

    // A message posted from another thread ends the loop's wait at once.
    std::thread poster([hwnd] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessageW(hwnd, WM_USER, 0, 0);
    });
    const auto start = std::chrono::steady_clock::now();
    const DWORD woken = MsgWaitForMultipleObjects(0, nullptr, FALSE, 20'000, QS_ALLEVENTS);
    poster.join();
    EXPECT_EQ(woken, WAIT_OBJECT_0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    DestroyWindow(hwnd);
}

TEST(Sdl2Keys, ScancodesBecomeTheVirtualKeysOfTheirPlaces)
{
    struct Case {
        int scancode;
        int vk;
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, 'A'},           {SDL_SCANCODE_I, 'I'},         {SDL_SCANCODE_Z, 'Z'},
        {SDL_SCANCODE_1, '1'},           {SDL_SCANCODE_0, '0'},         {SDL_SCANCODE_F1, VK_F1},
        {SDL_SCANCODE_F12, VK_F12},      {SDL_SCANCODE_KP_9, VK_NUMPAD9}, {SDL_SCANCODE_KP_0, VK_NUMPAD0},
        {SDL_SCANCODE_KP_ENTER, VK_RETURN}, {SDL_SCANCODE_ESCAPE, VK_ESCAPE}, {SDL_SCANCODE_SPACE, VK_SPACE},
        {SDL_SCANCODE_BACKSPACE, VK_BACK}, {SDL_SCANCODE_RCTRL, VK_CONTROL}, {SDL_SCANCODE_LALT, VK_MENU},
        {SDL_SCANCODE_LSHIFT, VK_SHIFT}, {SDL_SCANCODE_UP, VK_UP},      {SDL_SCANCODE_MUTE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scancode);
        EXPECT_EQ(platform::VirtualKeyFromScancode(c.scancode), c.vk);
    }
}
