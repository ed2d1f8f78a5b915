/*
 * Passes sound paths from callers to one worker thread through a single slot guarded by a lock.
 * Request fills the slot and starts or wakes the thread; PlayLoop empties it and calls the play
 * function with the lock released. The idle event is changed under that same lock, so
 * WaitUntilIdle can wait on it without taking the lock.
 */
#include "SoundPlayer.h"

#include <mmsystem.h>

#include <cwchar>

namespace agent {

namespace {

void PlayFileAsynchronously(const wchar_t* path) { PlaySoundW(path, nullptr, SND_FILENAME | SND_ASYNC); }

}  // namespace

CSoundPlayer::State::State(PlayFunction playFunction, DWORD idle, DWORD gap)
    : play(playFunction), idleMs(idle), minimumGapMs(gap), idle(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {
    InitializeCriticalSection(&lock);
    InitializeConditionVariable(&requested);
}

CSoundPlayer::State::~State() { DeleteCriticalSection(&lock); }

CSoundPlayer::CSoundPlayer(PlayFunction play, DWORD idleMs, DWORD minimumGapMs, DWORD closeWaitMs)
    : m_closeWaitMs(closeWaitMs), m_state(std::make_shared<State>(play, idleMs, minimumGapMs)) {}

CSoundPlayer::~CSoundPlayer() {
    EnterCriticalSection(&m_state->lock);
    m_state->closing = true;
    m_state->hasPending = false;
    WakeAllConditionVariable(&m_state->requested);
    LeaveCriticalSection(&m_state->lock);
    m_threads.WaitForAll(m_closeWaitMs);
}

CSoundPlayer& CSoundPlayer::ProcessPlayer() {
    // Never destroyed: at the process's end its thread may still be inside PlaySoundW.
    static CSoundPlayer* const player = new CSoundPlayer(PlayFileAsynchronously);
    return *player;
}

bool CSoundPlayer::Request(const wchar_t* path) {
    if (!path || wcslen(path) >= static_cast<size_t>(kTextChars)) {
        return false;
    }
    State& state = *m_state;
    EnterCriticalSection(&state.lock);
    if (state.closing) {
        LeaveCriticalSection(&state.lock);
        return false;
    }
    wcscpy(state.pending, path);
    state.hasPending = true;
    // Reset before the lock is released, so a WaitUntilIdle that follows this call cannot see the
    // event still set from before.
    ResetEvent(state.idle.Get());
    bool accepted = true;
    if (!state.threadRuns) {
        std::shared_ptr<State> shared = m_state;
        // The new thread blocks on the lock held here, so threadRuns is set before PlayLoop can
        // clear it.
        if (m_threads.Start([shared] { PlayLoop(*shared); })) {
            state.threadRuns = true;
        } else {
            state.hasPending = false;
            if (!state.playing) {
                SetEvent(state.idle.Get());
            }
            accepted = false;
        }
    } else {
        WakeConditionVariable(&state.requested);
    }
    LeaveCriticalSection(&state.lock);
    return accepted;
}

bool CSoundPlayer::WaitUntilIdle(DWORD timeoutMs) {
    return WaitForSingleObject(m_state->idle.Get(), timeoutMs) == WAIT_OBJECT_0;
}

void CSoundPlayer::PlayLoop(State& state) {
    ULONGLONG lastStart = 0;
    bool played = false;
    EnterCriticalSection(&state.lock);
    for (;;) {
        while (!state.hasPending && !state.closing) {
            // A request can slip in between the timeout and retaking the lock. It saw threadRuns
            // still true and started no thread, so hasPending is checked again or that sound would
            // be lost.
            if (!SleepConditionVariableCS(&state.requested, &state.lock, state.idleMs) && !state.hasPending) {
                break;
            }
        }
        if (!state.hasPending || state.closing) {
            break;
        }
        // Sounds start at most every minimumGapMs: each one cuts the one before, so a burst of requests
        // would be heard as clicks, and PlaySoundW costs the whole process time at every call. Requests
        // that come meanwhile replace one another.
        while (played && !state.closing) {
            const ULONGLONG since = GetTickCount64() - lastStart;
            if (since >= state.minimumGapMs) {
                break;
            }
            // A request wakes this wait early, so the rest is worked out anew: with a gap of 100
            // and 30 ms gone it sleeps 70; woken at 50, it sleeps another 50.
            SleepConditionVariableCS(&state.requested, &state.lock, static_cast<DWORD>(state.minimumGapMs - since));
        }
        if (state.closing) {
            break;
        }
        wchar_t path[kTextChars];
        // Copied out because Request may overwrite pending once the lock is released.
        wcscpy(path, state.pending);
        state.hasPending = false;
        state.playing = true;
        LeaveCriticalSection(&state.lock);

        // Taken before the call, so the gap runs from start to start and a slow call uses it up.
        lastStart = GetTickCount64();
        played = true;
        state.play(path);  // may wait for the previous sound; later requests meanwhile replace one another

        EnterCriticalSection(&state.lock);
        state.playing = false;
        if (!state.hasPending) {
            SetEvent(state.idle.Get());
        }
    }
    // Cleared under the lock that covered the last look at hasPending, so the next Request starts
    // a new thread.
    state.threadRuns = false;
    if (!state.hasPending) {
        SetEvent(state.idle.Get());
    }
    LeaveCriticalSection(&state.lock);
}

}  // namespace agent
