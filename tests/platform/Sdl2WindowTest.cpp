// The real backend under an X server: the window's geometry, and clicks and keys from outside the program.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/sdl2/Sdl2Backend.h"
#include "support/RecordingWindow.h"

using namespace testing_support;

namespace {

bool WaitFor(UINT message, std::vector<Received>& seen, int seconds = 10)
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
    auto backendOwner = std::make_unique<platform::Sdl2Backend>();
    auto* backend = backendOwner.get();
    platform::SetBackend(std::move(backendOwner));
    HWND hwnd = MakeWindow();
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOWDEFAULT);
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");

    std::vector<Received> seen;
    WaitFor(WM_PAINT, seen, 2);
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
    DestroyWindow(hwnd);
}
