// The window record, cursor, clock and debug output of the headless backend.
#include <gtest/gtest.h>

#include "platform/core/DebugLog.h"
#include "support/RecordingWindow.h"

using namespace testing_support;

TEST(Window, PopupIs800x600AtTheOriginAndShowsWithItsNotices)
{
    auto& backend = platform::UseHeadless();
    HWND hwnd = MakeWindow();
    ASSERT_NE(hwnd, nullptr);
    RECT client{};
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    EXPECT_FALSE(backend.WindowVisible());

    ShowWindow(hwnd, SW_SHOWDEFAULT);
    EXPECT_TRUE(backend.WindowVisible());
    EXPECT_EQ(Messages(Log()), (std::vector<UINT>{WM_SHOWWINDOW, WM_SIZE}));
    EXPECT_EQ(backend.Title(), L"Test");
}

TEST(Window, CreationFailsForAnUnknownClass)
{
    platform::UseHeadless();
    EXPECT_EQ(CreateWindowExW(0, L"Nope", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST(Window, CloseDestroysOnceAndDestroyIsIdempotent)
{
    platform::UseHeadless();
    HWND hwnd = MakeWindow();
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(Messages(Drain()), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(DestroyWindow(hwnd));
    PostMessageW(hwnd, WM_USER, 0, 0);
    EXPECT_TRUE(Drain().empty()) << "messages for a destroyed window reach nobody";
}

TEST(Window, CursorDisplayCountAndPosition)
{
    auto& backend = platform::UseHeadless();
    MakeWindow();
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(backend.CursorVisible());
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_FALSE(backend.CursorVisible());
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(backend.CursorVisible());

    backend.MouseMove(123, 45);
    Drain();
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 123);
    EXPECT_EQ(p.y, 45);
}

TEST(Window, ClockIsManualAndCountsMicroseconds)
{
    auto& backend = platform::UseHeadless();
    LARGE_INTEGER freq{}, a{}, b{};
    QueryPerformanceFrequency(&freq);
    EXPECT_EQ(freq.QuadPart, 1'000'000);
    QueryPerformanceCounter(&a);
    const DWORD ms = timeGetTime();
    backend.AdvanceMillis(250);
    QueryPerformanceCounter(&b);
    EXPECT_EQ(b.QuadPart - a.QuadPart, 250'000);
    EXPECT_EQ(timeGetTime() - ms, 250u);
}

TEST(Window, DebugOutputIsRecordedAsWritten)
{
    platform::UseHeadless();
    platform::DebugLog::Instance().Clear();
    OutputDebugStringW(L"FPS: 75\n");
    OutputDebugStringA("plain\n");
    EXPECT_EQ(platform::DebugLog::Instance().Text(), L"FPS: 75\nplain\n");
}
