// Posting, taking and waiting: order, thread safety, the quit message and registered ids.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "support/RecordingWindow.h"

using namespace testing_support;

namespace {

class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend = &platform::UseHeadless();
        hwnd = MakeWindow();
    }
    platform::HeadlessBackend* backend = nullptr;
    HWND hwnd = nullptr;
};

}  // namespace

TEST_F(MessageQueueTest, PostingFromSeveralThreadsKeepsEveryMessageAndEachThreadsOrder)
{
    constexpr int kThreads = 6;
    constexpr int kEach = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) PostMessageW(hwnd, WM_USER + static_cast<UINT>(t), static_cast<WPARAM>(i), 0);
        });
    }
    for (auto& th : threads) th.join();

    std::map<UINT, WPARAM> next;
    int total = 0;
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ASSERT_EQ(msg.wParam, next[msg.message]) << "thread " << msg.message - WM_USER << " out of order";
        ++next[msg.message];
        ++total;
    }
    EXPECT_EQ(total, kThreads * kEach);
}

TEST_F(MessageQueueTest, OneMessagePerPeekAndQuitOnlyAfterWhatWasQueued)
{
    PostMessageW(hwnd, WM_USER, 1, 0);
    PostMessageW(hwnd, WM_USER, 2, 0);
    PostQuitMessage(7);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, RegisteredMessagesShareIdsByName)
{
    const UINT play = RegisterWindowMessageW(L"WM_IM_TEST_PLAY");
    const UINT stop = RegisterWindowMessageW(L"WM_IM_TEST_STOP");
    EXPECT_GE(play, 0xC000u);
    EXPECT_LE(play, 0xFFFFu);
    EXPECT_NE(play, stop);
    EXPECT_EQ(RegisterWindowMessageW(L"WM_IM_TEST_PLAY"), play);
    EXPECT_EQ(RegisterWindowMessageW(L""), 0u);
}

TEST_F(MessageQueueTest, WaitEndsEarlyWhenAnotherThreadPosts)
{
    const auto start = std::chrono::steady_clock::now();
    std::thread poster([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PostMessageW(hwnd, WM_USER, 0, 0);
    });
    const DWORD result = MsgWaitForMultipleObjects(0, nullptr, FALSE, 20'000, QS_ALLEVENTS);
    poster.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(MessageQueueTest, WaitEndsEarlyOnInputAndReturnsAtOnceWhenQueued)
{
    std::thread mover([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        backend->MouseMove(1, 1);
    });
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20'000, QS_ALLEVENTS), WAIT_OBJECT_0);
    mover.join();
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20'000, QS_ALLEVENTS), WAIT_OBJECT_0);
    Drain();
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLEVENTS), WAIT_TIMEOUT);
}
