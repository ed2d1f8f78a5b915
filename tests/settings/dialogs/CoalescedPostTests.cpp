// The status line's refresh message (settings/dialogs/CoalescedPost.h): however many events come before the
// window takes it, one message waits in its queue.
#include <gtest/gtest.h>

#include <windows.h>

#include <thread>
#include <vector>

#include "CoalescedPost.h"

namespace {

constexpr UINT kRefresh = WM_APP + 16;

// A message-only window of this thread, whose queue the test reads.
class QueueWindow {
public:
    QueueWindow() : m_window(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}
    ~QueueWindow() {
        if (m_window) DestroyWindow(m_window);
    }
    HWND Get() const { return m_window; }
    // Takes every refresh message waiting and says how many there were.
    int TakeAll() const {
        int count = 0;
        MSG message;
        while (PeekMessageW(&message, m_window, kRefresh, kRefresh, PM_REMOVE)) {
            ++count;
        }
        return count;
    }

private:
    HWND m_window;
};

TEST(CoalescedPost, ABurstLeavesOneMessageUntilTheWindowTakesIt) {
    QueueWindow window;
    ASSERT_NE(window.Get(), nullptr);
    settings::CCoalescedPost post;
    EXPECT_TRUE(post.Post(window.Get(), kRefresh));
    for (int i = 0; i < 100; ++i) {
        EXPECT_FALSE(post.Post(window.Get(), kRefresh));
    }
    EXPECT_EQ(window.TakeAll(), 1);
    // Not yet taken: a message read from the queue but not acted on still stands for the events after it.
    EXPECT_FALSE(post.Post(window.Get(), kRefresh));
    EXPECT_EQ(window.TakeAll(), 0);
    post.Taken();
    EXPECT_TRUE(post.Post(window.Get(), kRefresh));
    EXPECT_EQ(window.TakeAll(), 1);
}

TEST(CoalescedPost, EventsOnSeveralThreadsAtOnceLeaveOneMessage) {
    QueueWindow window;
    ASSERT_NE(window.Get(), nullptr);
    settings::CCoalescedPost post;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                WaitForSingleObject(start, INFINITE);
                for (int i = 0; i < 250; ++i) {
                    post.Post(window.Get(), kRefresh);
                }
            });
        }
        SetEvent(start);
        for (std::thread& thread : threads) {
            thread.join();
        }
        CloseHandle(start);
        EXPECT_EQ(window.TakeAll(), 1);
        post.Taken();
    }
}

TEST(CoalescedPost, APostThatFailsLeavesTheNextEventFreeToPost) {
    settings::CCoalescedPost post;
    EXPECT_FALSE(post.Post(nullptr, kRefresh));
    HWND gone = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);
    EXPECT_FALSE(post.Post(gone, kRefresh));
    QueueWindow window;
    EXPECT_TRUE(post.Post(window.Get(), kRefresh));
    EXPECT_EQ(window.TakeAll(), 1);
}

}  // namespace
