#pragma once

#include <windows.h>

#include "CcHandles.h"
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

    explicit CSoundPlayer(PlayFunction play, DWORD idleMs = kIdleMs, DWORD minimumGapMs = kMinimumGapMs);
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;
    // Drops a request that has not started and waits for the thread to end.
    virtual ~CSoundPlayer();

    // False when the path does not fit or no thread can be started: that sound is lost.
    bool Request(const wchar_t* path);
    // Nothing waiting and nothing playing; false when the time ran out first.
    bool WaitUntilIdle(DWORD timeoutMs);

    LONG GetLiveThreads() const { return m_liveThreads; }

    // The process's player in front of PlaySoundW (asynchronous, from a file). It lives as long as the
    // process, since PlaySoundW itself is one channel per process; its thread may be in the middle of a
    // call when the process ends.
    static CSoundPlayer& ProcessPlayer();

private:
    static DWORD WINAPI PlayerThread(void* player);
    void PlayLoop();

    PlayFunction m_play;
    const DWORD m_idleMs;
    const DWORD m_minimumGapMs;
    CRITICAL_SECTION m_lock;
    CONDITION_VARIABLE m_requested;
    wchar_t m_pending[kTextChars] = L"";  // the newest request not started yet; under m_lock
    bool m_hasPending = false;            // under m_lock
    bool m_playing = false;               // under m_lock
    bool m_threadRuns = false;            // under m_lock
    bool m_closing = false;               // under m_lock
    volatile LONG m_liveThreads = 0;
    CcScopedHandle m_idle;         // manual reset: set while nothing waits or plays
    CcScopedHandle m_threadEnded;  // manual reset: set when the thread has ended
};

}  // namespace agent
