#include "SoundPlayer.h"

#include <mmsystem.h>

#include <cwchar>

namespace agent {

namespace {

void PlayFileAsynchronously(const wchar_t* path) { PlaySoundW(path, nullptr, SND_FILENAME | SND_ASYNC); }

}  // namespace

CSoundPlayer::CSoundPlayer(PlayFunction play, DWORD idleMs, DWORD minimumGapMs)
    : m_play(play),
      m_idleMs(idleMs),
      m_minimumGapMs(minimumGapMs),
      m_idle(CreateEventW(nullptr, TRUE, TRUE, nullptr)),
      m_threadEnded(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    InitializeCriticalSection(&m_lock);
    InitializeConditionVariable(&m_requested);
}

CSoundPlayer::~CSoundPlayer() {
    EnterCriticalSection(&m_lock);
    m_closing = true;
    m_hasPending = false;
    WakeAllConditionVariable(&m_requested);
    LeaveCriticalSection(&m_lock);
    for (;;) {
        ResetEvent(m_threadEnded.Get());
        if (m_liveThreads == 0) {
            break;
        }
        WaitForSingleObject(m_threadEnded.Get(), INFINITE);
    }
    DeleteCriticalSection(&m_lock);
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
    EnterCriticalSection(&m_lock);
    if (m_closing) {
        LeaveCriticalSection(&m_lock);
        return false;
    }
    wcscpy(m_pending, path);
    m_hasPending = true;
    ResetEvent(m_idle.Get());
    bool accepted = true;
    if (!m_threadRuns) {
        InterlockedIncrement(&m_liveThreads);
        HANDLE thread = CreateThread(nullptr, 0, PlayerThread, this, 0, nullptr);
        if (thread) {
            CloseHandle(thread);
            m_threadRuns = true;
        } else {
            InterlockedDecrement(&m_liveThreads);
            m_hasPending = false;
            if (!m_playing) {
                SetEvent(m_idle.Get());
            }
            accepted = false;
        }
    } else {
        WakeConditionVariable(&m_requested);
    }
    LeaveCriticalSection(&m_lock);
    return accepted;
}

bool CSoundPlayer::WaitUntilIdle(DWORD timeoutMs) {
    return WaitForSingleObject(m_idle.Get(), timeoutMs) == WAIT_OBJECT_0;
}

DWORD WINAPI CSoundPlayer::PlayerThread(void* parameter) {
    auto* player = static_cast<CSoundPlayer*>(parameter);
    // A handle of the thread's own: the player may be gone once the count below reaches zero.
    HANDLE ended = nullptr;
    DuplicateHandle(GetCurrentProcess(), player->m_threadEnded.Get(), GetCurrentProcess(), &ended, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    player->PlayLoop();
    InterlockedDecrement(&player->m_liveThreads);
    if (ended) {
        SetEvent(ended);
        CloseHandle(ended);
    }
    return 0;
}

void CSoundPlayer::PlayLoop() {
    ULONGLONG lastStart = 0;
    bool played = false;
    EnterCriticalSection(&m_lock);
    for (;;) {
        while (!m_hasPending && !m_closing) {
            if (!SleepConditionVariableCS(&m_requested, &m_lock, m_idleMs) && !m_hasPending) {
                break;
            }
        }
        if (!m_hasPending || m_closing) {
            break;
        }
        // Sounds start at most every m_minimumGapMs: each one cuts the one before, so a burst of
        // requests would be heard as clicks, and PlaySoundW costs the whole process time at every call.
        // Requests that come meanwhile replace one another.
        while (played && !m_closing) {
            const ULONGLONG since = GetTickCount64() - lastStart;
            if (since >= m_minimumGapMs) {
                break;
            }
            SleepConditionVariableCS(&m_requested, &m_lock, static_cast<DWORD>(m_minimumGapMs - since));
        }
        if (m_closing) {
            break;
        }
        wchar_t path[kTextChars];
        wcscpy(path, m_pending);
        m_hasPending = false;
        m_playing = true;
        LeaveCriticalSection(&m_lock);

        lastStart = GetTickCount64();
        played = true;
        m_play(path);  // may wait for the previous sound; later requests meanwhile replace one another

        EnterCriticalSection(&m_lock);
        m_playing = false;
        if (!m_hasPending) {
            SetEvent(m_idle.Get());
        }
    }
    m_threadRuns = false;
    if (!m_hasPending) {
        SetEvent(m_idle.Get());
    }
    LeaveCriticalSection(&m_lock);
}

}  // namespace agent
