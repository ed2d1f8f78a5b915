#pragma once

#include <windows.h>

#include <atomic>

namespace settings {

// Posts a message to a window at most once until the window has taken it: a burst of events (many
// windows created at once, an agent that starts and ends in a loop) leaves one message in the queue,
// not one per event. Post may be called from any thread.
class CCoalescedPost {
public:
    CCoalescedPost() = default;
    CCoalescedPost(const CCoalescedPost&) = delete;
    CCoalescedPost& operator=(const CCoalescedPost&) = delete;

    // Posts `message` to `window` unless a message posted before is still waiting. False when nothing
    // was posted (one waits already, or the post failed).
    bool Post(HWND window, UINT message) {
        if (!window || m_waiting.exchange(true)) {
            return false;
        }
        if (!PostMessageW(window, message, 0, 0)) {
            m_waiting = false;
            return false;
        }
        return true;
    }
    // The window took the message: the next event posts again. Called before acting on it, so that an
    // event while it acts is not lost.
    void Taken() { m_waiting = false; }

private:
    std::atomic<bool> m_waiting{false};
};

}  // namespace settings
