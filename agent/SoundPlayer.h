#pragma once

#include <windows.h>

#include <memory>

#include "CcThreadGroup.h"
#include "TextMgr.h"

namespace agent {

// Plays the confirmation sound on a thread of its own, so that no action ever waits for it: under Wine
// PlaySoundW waits until the previous sound has stopped. A request never waits. Requests that come
// while a sound is starting replace one another and only the newest plays (a new sound cuts the
// previous one anyway), and a sound starts at most every `minimumGapMs`. The thread ends after `idleMs`
// without requests and is started again by the next one.
class CSoundPlayer {
public:
    using PlayFunction = void (*)(const wchar_t* path);
    static constexpr DWORD kIdleMs = 500;
    static constexpr DWORD kMinimumGapMs = 100;
    // How long the destructor waits for a sound that is starting; PlaySoundW may hang on a sound device.
    static constexpr DWORD kCloseWaitMs = 2000;

    explicit CSoundPlayer(PlayFunction play, DWORD idleMs = kIdleMs, DWORD minimumGapMs = kMinimumGapMs,
                          DWORD closeWaitMs = kCloseWaitMs);
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;
    // Drops a request that has not started and waits up to `closeWaitMs` for the thread to end. A thread
    // still inside the play call after that keeps what it uses alive and ends on its own.
    virtual ~CSoundPlayer();

    // False when the path does not fit or no thread can be started: that sound is lost.
    bool Request(const wchar_t* path);
    // Nothing waiting and nothing playing; false when the time ran out first.
    bool WaitUntilIdle(DWORD timeoutMs);

    LONG GetLiveThreads() const { return m_threads.Live(); }

    // The process's player in front of PlaySoundW (asynchronous, from a file). It lives as long as the
    // process, since PlaySoundW itself is one channel per process; its thread may be in the middle of a
    // call when the process ends.
    static CSoundPlayer& ProcessPlayer();

private:
    // What the player's thread uses: shared with it, so that a destructor that stops waiting leaves
    // nothing behind that the thread still touches.
    struct State {
        State(PlayFunction play, DWORD idleMs, DWORD minimumGapMs);
        ~State();
        State(const State&) = delete;
        State& operator=(const State&) = delete;

        const PlayFunction play;
        const DWORD idleMs;
        const DWORD minimumGapMs;
        CRITICAL_SECTION lock;
        CONDITION_VARIABLE requested;
        wchar_t pending[kTextChars] = L"";  // the newest request not started yet; under lock
        bool hasPending = false;            // under lock
        bool playing = false;               // under lock
        bool threadRuns = false;            // under lock
        bool closing = false;               // under lock
        CcScopedHandle idle;                // manual reset: set while nothing waits or plays
    };
    static void PlayLoop(State& state);

    const DWORD m_closeWaitMs;
    const std::shared_ptr<State> m_state;
    CcThreadGroup m_threads;
};

}  // namespace agent
