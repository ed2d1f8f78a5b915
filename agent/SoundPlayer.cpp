#include "SoundPlayer.h"

#include <mmsystem.h>

#include <atomic>
#include <cwchar>
#include <new>

#include "CcHandles.h"
#include "TextMgr.h"

namespace agent {

namespace {

void PlayFileAsynchronously(const wchar_t* path) { PlaySoundW(path, nullptr, SND_FILENAME | SND_ASYNC); }

}  // namespace

// What the player and its thread share; it goes with the last of them.
struct CSoundPlayer::State {
    State(PlayFunction playFunction, DWORD idle, DWORD gap)
        : play(playFunction),
          idleMs(idle),
          minimumGapMs(gap),
          idleEvent(CreateEventW(nullptr, TRUE, TRUE, nullptr)),
          threadEnded(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        InitializeCriticalSection(&lock);
        InitializeConditionVariable(&requested);
    }
    ~State() { DeleteCriticalSection(&lock); }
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
    std::atomic<LONG> liveThreads{0};
    CcScopedHandle idleEvent;    // manual reset: set while nothing waits or plays
    CcScopedHandle threadEnded;  // manual reset: set when the thread has ended
};

CSoundPlayer::CSoundPlayer(PlayFunction play, DWORD idleMs, DWORD minimumGapMs, DWORD stopWaitMs)
    : m_state(std::make_shared<State>(play, idleMs, minimumGapMs)), m_stopWaitMs(stopWaitMs) {}

CSoundPlayer::~CSoundPlayer() {
    State& state = *m_state;
    EnterCriticalSection(&state.lock);
    state.closing = true;
    state.hasPending = false;
    WakeAllConditionVariable(&state.requested);
    LeaveCriticalSection(&state.lock);
    const ULONGLONG deadline = GetTickCount64() + m_stopWaitMs;
    for (;;) {
        // Reset before looking: a thread that ends in between sets the event again.
        ResetEvent(state.threadEnded.Get());
        const ULONGLONG now = GetTickCount64();
        if (state.liveThreads == 0 || now >= deadline) {
            break;
        }
        WaitForSingleObject(state.threadEnded.Get(), static_cast<DWORD>(deadline - now));
    }
}

CSoundPlayer& CSoundPlayer::ProcessPlayer() {
    // Never destroyed: at the process's end its thread may still be inside PlaySoundW.
    static CSoundPlayer* const player = new CSoundPlayer(PlayFileAsynchronously);
    return *player;
}

LONG CSoundPlayer::GetLiveThreads() const { return m_state->liveThreads; }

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
    ResetEvent(state.idleEvent.Get());
    bool accepted = true;
    if (!state.threadRuns) {
        // The thread's own share of the state, handed over before it starts.
        auto* share = new (std::nothrow) std::shared_ptr<State>(m_state);
        ++state.liveThreads;
        HANDLE thread = share ? CreateThread(nullptr, 0, PlayerThread, share, 0, nullptr) : nullptr;
        if (thread) {
            CloseHandle(thread);
            state.threadRuns = true;
        } else {
            delete share;
            --state.liveThreads;
            state.hasPending = false;
            if (!state.playing) {
                SetEvent(state.idleEvent.Get());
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
    return WaitForSingleObject(m_state->idleEvent.Get(), timeoutMs) == WAIT_OBJECT_0;
}

DWORD WINAPI CSoundPlayer::PlayerThread(void* parameter) {
    const std::unique_ptr<std::shared_ptr<State>> share(static_cast<std::shared_ptr<State>*>(parameter));
    State& state = **share;
    PlayLoop(state);
    --state.liveThreads;
    SetEvent(state.threadEnded.Get());
    return 0;  // the thread's share goes here: the state, when the player has gone already
}

void CSoundPlayer::PlayLoop(State& state) {
    ULONGLONG lastStart = 0;
    bool played = false;
    EnterCriticalSection(&state.lock);
    for (;;) {
        while (!state.hasPending && !state.closing) {
            if (!SleepConditionVariableCS(&state.requested, &state.lock, state.idleMs) && !state.hasPending) {
                break;
            }
        }
        if (!state.hasPending || state.closing) {
            break;
        }
        // Sounds start at most every minimumGapMs: each one cuts the one before, so a burst of
        // requests would be heard as clicks, and PlaySoundW costs the whole process time at every call.
        // Requests that come meanwhile replace one another.
        while (played && !state.closing) {
            const ULONGLONG since = GetTickCount64() - lastStart;
            if (since >= state.minimumGapMs) {
                break;
            }
            SleepConditionVariableCS(&state.requested, &state.lock, static_cast<DWORD>(state.minimumGapMs - since));
        }
        if (state.closing) {
            break;
        }
        wchar_t path[kTextChars];
        wcscpy(path, state.pending);
        state.hasPending = false;
        state.playing = true;
        LeaveCriticalSection(&state.lock);

        lastStart = GetTickCount64();
        played = true;
        state.play(path);  // may wait for the previous sound; later requests meanwhile replace one another

        EnterCriticalSection(&state.lock);
        state.playing = false;
        if (!state.hasPending) {
            SetEvent(state.idleEvent.Get());
        }
    }
    state.threadRuns = false;
    if (!state.hasPending) {
        SetEvent(state.idleEvent.Get());
    }
    LeaveCriticalSection(&state.lock);
}

}  // namespace agent
