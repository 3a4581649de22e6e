// A headless window whose procedure records every message it gets, for platform tests.
#pragma once

#include <vector>

#include "platform/headless/HeadlessBackend.h"
#include "platform/win/Windows.h"

namespace testing_support {

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Received>& Log()
{
    static std::vector<Received> log;
    return log;
}

inline LRESULT CALLBACK_Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log().push_back(Received{message, wParam, lParam});
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Registers a class (with or without double clicks) and creates the 800x600 popup.
inline HWND MakeWindow(bool doubleClicks = true)
{
    WNDCLASSW wc{};
    wc.style = doubleClicks ? CS_DBLCLKS : 0;
    wc.lpfnWndProc = CALLBACK_Record;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TestWindowClass";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, L"TestWindowClass", L"Test", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                                wc.hInstance, nullptr);
    Log().clear();
    return hwnd;
}

// Takes every queued message as the main loop does (translate, dispatch) and returns what the procedure saw.
inline std::vector<Received> Drain()
{
    Log().clear();
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            Log().push_back(Received{WM_QUIT, msg.wParam, 0});
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return Log();
}

inline std::vector<UINT> Messages(const std::vector<Received>& received)
{
    std::vector<UINT> out;
    for (const auto& r : received) out.push_back(r.message);
    return out;
}

}  // namespace testing_support
