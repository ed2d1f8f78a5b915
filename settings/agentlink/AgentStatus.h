#pragma once

#include <windows.h>

#include "CcHandles.h"
#include "CoalescedPost.h"
#include "TextMgr.h"

// What the main dialog's status line says: whether the button agent runs, and whether the touch-panel
// driver library it needs is there, found without running any code of that library.
namespace settings {

// NoLogonStart: the agent runs, but its start at logon is not set up (LogonStart.h).
enum class AgentState { Running, NotRunning, LibraryMissing, NoLogonStart };

// Library files larger than this are not read (and count as missing): the driver's library is small.
inline constexpr DWORD kMaxLibraryBytes = 32 * 1024 * 1024;

// More sections than the loader takes, and more exported names than ordinals can number: refused.
inline constexpr WORD kMaxImageSections = 96;
inline constexpr DWORD kMaxExportNames = 65536;

// Pure: whether `image` (a whole DLL file as bytes) is a library for this program's machine that exports
// each of `names` by name. Every offset read from the file is checked against `bytes` first.
bool ImageExportsAll(const BYTE* image, size_t bytes, const char* const* names, int count, WORD machine);

// The machine of the running program (IMAGE_FILE_MACHINE_AMD64 for the suite as built): the agent is
// built for the same one, and it cannot load a library for another.
WORD OwnMachine();

// Whether the library file at `path` is there and exports the agent's three functions: the file is read
// as data (at most kMaxLibraryBytes; only the parts the check needs); nothing of it is loaded or run. The
// answer is kept until the file at `path` changes (another file, size or time of the last write).
bool IsDriverLibraryComplete(const wchar_t* path);
// The same folder choice as the agent's (common/model/AgentFacts.h): the Program Files folder, the settings
// file's "SECOND_DISP_FLAG". False when the path cannot be formed.
bool AgentDriverLibraryPath(CTextMgr& texts, wchar_t (&out)[kTextChars]);

// The agent's hidden window, found by its class; null when no agent runs.
HWND FindAgentWindow();

// The state: when the agent runs, Running or NoLogonStart after `logonStartInPlace`; else LibraryMissing
// or NotRunning after the library at `libraryPath`. What the user can mend first comes first: an agent
// that does not run is started before its logon start is offered.
AgentState AgentStateFor(bool agentRuns, bool logonStartInPlace, const wchar_t* libraryPath);

// Tells a window, by posting it a message, whenever the agent may have started or ended; the receiver
// then calls Follow(FindAgentWindow()) again and shows AgentStateFor.
//
// Why these events and no timer: a running agent is followed through its process handle, waited for by
// the thread pool (RegisterWaitForSingleObject), so its end is seen at once whatever the way it ends
// (the "/E" stop, the end at start-up when the library is missing, a crash, a kill). A start cannot be
// waited for in the same way: the agent makes no object that could be waited on before it exists, and
// the settings program must not create the agent's mutex itself (the agent would then take itself for a
// second instance and end). What does announce it is the creation of its window, a system-wide window
// event (EVENT_OBJECT_CREATE) that an out-of-context WinEvent hook receives on this thread through its
// message loop; the hook only compares the new window's class with the agent's and posts the message.
// So nothing runs while nothing happens, and the line follows within the time of a posted message.
class CAgentWatch {
public:
    CAgentWatch() = default;
    ~CAgentWatch();
    CAgentWatch(const CAgentWatch&) = delete;
    CAgentWatch& operator=(const CAgentWatch&) = delete;

    // Starts posting `message` to `window`; the hook belongs to the calling thread, which must pump
    // messages (a dialog's thread does) and which alone calls Stop and destroys the watch. False when the
    // hook cannot be set.
    bool Start(HWND window, UINT message);
    void Stop();

    // Follows the agent whose window is `agentWindow` (null: none runs), replacing the agent followed
    // before: its process end is waited for. True when that agent runs (also when its process cannot be
    // opened); false without a window or when its process has already ended. Call it at every event.
    bool Follow(HWND agentWindow);
    // Also follows a process this program has just started (the agent started from the status line),
    // so that an agent that ends at once is seen too. Takes a duplicate of `process`.
    void FollowStartedProcess(HANDLE process);
    // Whether the process given to FollowStartedProcess still runs.
    bool StartedProcessRuns() const;
    // The window took the message: the next event posts another. Until then, events post nothing more,
    // so that a burst of them costs one refresh.
    void Taken() { m_post.Taken(); }

private:
    static void CALLBACK OnWinEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child,
                                    DWORD thread, DWORD time);
    static void CALLBACK OnProcessEnded(void* context, BOOLEAN timedOut);
    void Notify();
    static void StopWait(CcThreadPoolWait& wait, CcScopedHandle& process);
    void LinkOnThread();
    void UnlinkOnThread();

    HWND m_window = nullptr;
    UINT m_message = 0;
    CCoalescedPost m_post;
    CcWinEventHook m_hook;
    // The next watch with a hook on this thread (see OnWinEvent).
    CAgentWatch* m_nextOnThread = nullptr;
    HWND m_agentWindow = nullptr;
    // Each wait is declared after its process: it goes first, so no callback runs on a closed handle.
    CcScopedHandle m_agentProcess;
    CcThreadPoolWait m_agentWait;
    CcScopedHandle m_startedProcess;
    CcThreadPoolWait m_startedWait;
};

}  // namespace settings
