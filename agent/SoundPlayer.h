#pragma once

#include <windows.h>

#include <memory>

namespace agent {

// Plays the confirmation sound on a thread of its own, so that no action ever waits for it: under Wine
// PlaySoundW waits until the previous sound has stopped. A request never waits. Requests that come
// while a sound is starting replace one another and only the newest plays (a new sound cuts the
// previous one anyway), and a sound starts at most every `minimumGapMs`. The thread ends after `idleMs`
// without requests and is started again by the next one.
//
// The thread shares the player's state rather than borrowing it: a thread still inside the play
// function when the player goes keeps what it uses until it returns.
class CSoundPlayer {
public:
    using PlayFunction = void (*)(const wchar_t* path);
    static constexpr DWORD kIdleMs = 500;
    static constexpr DWORD kMinimumGapMs = 100;
    static constexpr DWORD kStopWaitMs = 5000;

    explicit CSoundPlayer(PlayFunction play, DWORD idleMs = kIdleMs, DWORD minimumGapMs = kMinimumGapMs,
                          DWORD stopWaitMs = kStopWaitMs);
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;
    // Drops a request that has not started and waits up to `stopWaitMs` for the thread to end; a thread
    // that takes longer (a play function that never returns) ends on its own, later.
    virtual ~CSoundPlayer();

    // False when the path does not fit or no thread can be started: that sound is lost.
    bool Request(const wchar_t* path);
    // Nothing waiting and nothing playing; false when the time ran out first.
    bool WaitUntilIdle(DWORD timeoutMs);

    LONG GetLiveThreads() const;

    // The process's player in front of PlaySoundW (asynchronous, from a file). It lives as long as the
    // process, since PlaySoundW itself is one channel per process; its thread may be in the middle of a
    // call when the process ends.
    static CSoundPlayer& ProcessPlayer();

private:
    struct State;
    static DWORD WINAPI PlayerThread(void* state);
    static void PlayLoop(State& state);

    std::shared_ptr<State> m_state;
    const DWORD m_stopWaitMs;
};

}  // namespace agent
