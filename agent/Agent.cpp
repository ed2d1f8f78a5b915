#include "Agent.h"

#include <wtsapi32.h>

#include <cwchar>
#include <memory>
#include <new>

#include "AgentNames.h"
#include "BrightnessLevel.h"
#include "ButtonRules.h"
#include "SoundPlayer.h"
#include "TextKeys.h"

namespace agent {

const UINT ButtonMessage = RegisterWindowMessageW(kButtonMessageName);
const UINT GestureWatchMessage = RegisterWindowMessageW(kGestureWatchMessage);
const UINT GestureSeenMessage = RegisterWindowMessageW(kGestureSeenMessage);
const UINT BrightnessLevelMessage = RegisterWindowMessageW(kBrightnessLevelMessage);

namespace {

// How long the end of the agent waits for actions that are still starting a program; one that takes
// longer is left to the end of the process.
constexpr DWORD kActionDrainMs = 1500;
// How long "/E" waits for the running agent to take the stop request.
constexpr UINT kStopRequestMs = 5000;

}  // namespace

void AgentPlatform::PlayHoldSound(const wchar_t* path) { CSoundPlayer::ProcessPlayer().Request(path); }

CAgent::CAgent(const wchar_t* settingsPath, const wchar_t* programFolder, const AgentPlatform& platform,
               const wchar_t* settingsKey, const wchar_t* programsKey)
    : m_platform(platform),
      m_texts(settingsPath),
      m_store(m_texts, settingsKey),
      m_launcher(m_store, programFolder, platform),
      m_events(*this, settingsPath),
      m_programsKey(programsKey ? programsKey : L""),
      m_levelWindows(platform.levelWindows),
      m_workers(*this) {
    m_programFolder[0] = L'\0';
    if (programFolder && wcslen(programFolder) < static_cast<size_t>(kTextChars)) {
        wcscpy(m_programFolder, programFolder);
    }
}

CAgent::~CAgent() {
    // A window that outlives its agent finds no object any more: its messages go to DefWindowProcW.
    if (m_window && IsWindow(m_window) &&
        reinterpret_cast<CAgent*>(GetWindowLongPtrW(m_window, GWLP_USERDATA)) == this) {
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    }
    m_workers.Stop(INFINITE);
}

HWND CAgent::CreateHiddenWindow(HINSTANCE instance) {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = HiddenWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = kWindowClassName;
    // Fails harmlessly when the class is registered already.
    RegisterClassExW(&windowClass);
    m_levelWindows.SetInstance(instance);
    // The worker that stays is ready (COM included) before the first press, and before the window:
    // another process can find the window while WM_CREATE is still being handled.
    m_workers.Start();
    return CreateWindowExW(0, kWindowClassName, kWindowClassName, WS_POPUP | WS_DISABLED, CW_USEDEFAULT,
                           CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance, this);
}

LRESULT CALLBACK CAgent::HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The window carries its agent from WM_NCCREATE on; the few messages before it have none.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* agent = reinterpret_cast<CAgent*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
    if (!agent) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // The registered message first: its number is known only at run time.
    if (message == ButtonMessage && ButtonMessage != 0) {
        // Presses still queued when the stop came are dropped with the actions not started.
        if (!agent->m_ending) {
            agent->m_events.OnButtonMessage(wParam, lParam);
        }
        return 1;
    }
    if (message == GestureWatchMessage && GestureWatchMessage != 0) {
        return agent->OnGestureWatch(wParam, lParam);
    }
    if (message == BrightnessLevelMessage && BrightnessLevelMessage != 0) {
        return agent->OnBrightnessLevel(wParam, lParam);
    }
    switch (message) {
    case WM_CREATE:
        agent->OnCreate(window);
        return 0;
    case WM_DESTROY:
        agent->OnDestroy();
        return 0;
    case WM_TIMER:
        if (!agent->m_ending) {
            agent->m_events.OnTimer(wParam);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_POWERBROADCAST:
        return agent->OnPowerBroadcast(wParam);
    case WM_WTSSESSION_CHANGE:
        return agent->OnSessionChange(wParam);
    case WM_DISPLAYCHANGE:
        agent->m_levelWindows.PlaceAgain();
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETTINGCHANGE:
        // The taskbar moved or changed its size: the work areas changed.
        if (wParam == SPI_SETWORKAREA) {
            agent->m_levelWindows.PlaceAgain();
        }
        return DefWindowProcW(window, message, wParam, lParam);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void CAgent::OnCreate(HWND window) {
    m_window = window;
    WTSRegisterSessionNotification(window, NOTIFY_FOR_ALL_SESSIONS);
    if (!m_driver.IsBound() && !m_driver.BindTouchPanelDriver(window, m_texts)) {
        // Without the driver no button message can come: the agent ends as soon as its loop starts.
        PostQuitMessage(0);
    }
}

void CAgent::OnDestroy() {
    WTSUnRegisterSessionNotification(m_window);
    m_driver.ReleaseTouchPanelDriver();
    m_events.StopRepeatTimers();
    m_levelWindows.DestroyAll();
    // Presses still queued to the window, and actions not started, are dropped: the agent is ending.
    m_ending = true;
    m_workers.Close();
    PostQuitMessage(0);
}

LRESULT CAgent::OnPowerBroadcast(WPARAM event) {
    if (!m_platform.isConsoleSession()) {
        return 1;
    }
    switch (event) {
    case PBT_APMSUSPEND:
        // No release message comes while the machine sleeps: a held button's repeats end here, as at a
        // session lock.
        m_events.StopRepeatTimers();
        m_driver.ReleaseTouchPanelDriver();
        return 0;
    case PBT_APMRESUMECRITICAL:
    case PBT_APMRESUMESUSPEND:
    case PBT_APMRESUMEAUTOMATIC:
        if (!m_platform.resumeNeedsNoPassword()) {
            return 1;  // bound again when the user unlocks the session
        }
        if (!m_driver.IsBound()) {
            m_driver.BindTouchPanelDriver(m_window, m_texts);
        }
        return 0;
    default:
        return 0;
    }
}

LRESULT CAgent::OnSessionChange(WPARAM event) {
    switch (event) {
    case WTS_CONSOLE_CONNECT:
    case WTS_SESSION_UNLOCK:
        if (m_platform.isConsoleSession() && !m_driver.IsBound()) {
            m_driver.BindTouchPanelDriver(m_window, m_texts);
        }
        break;
    case WTS_CONSOLE_DISCONNECT:
    case WTS_SESSION_LOCK:
        // Whichever session it concerns.
        m_events.StopRepeatTimers();
        m_driver.ReleaseTouchPanelDriver();
        break;
    default:
        break;
    }
    return 0;
}

SetGestures CAgent::GesturesAt(int button) {
    // The first press decides for the whole gesture: its actions and repeats act for the same program,
    // even once an action has brought another window to the front, or the double's second press comes
    // over another window. Only the gestures' EnableButton values are read here; the action's own values
    // are read by the action, away from the window's thread.
    m_holdProgram[button - 1] = m_platform.foregroundProgram ? m_platform.foregroundProgram() : ForegroundProgram();
    const SetGestures set = ReadSetGestures(m_store, m_programsKey.c_str(), m_holdProgram[button - 1].fileName, button);
    if (set.Has(Gesture::Long) || set.Has(Gesture::Double)) {
        // Each gesture of such a button is recognised on its own and sounds on its own; a button with
        // only its press keeps its sound to one per hold, as it always did.
        m_holdHasAction[button - 1] = false;
    }
    return set;
}

GestureTimings CAgent::LoadTimings() { return m_store.LoadGestureTimings(); }

void CAgent::StartAction(int button, Gesture gesture, bool repeat) {
    const bool firstOfHold = !m_holdHasAction[button - 1];
    if (!repeat) {
        // The timing dialog names what was seen, whether or not the gesture's action is on.
        PostGestureSeen(button, gesture);
    }
    // A lost action (the agent is ending, the queue is full, or no worker can run) leaves the hold's
    // sound to the next one.
    if (m_workers.Queue(button, firstOfHold, repeat, m_holdProgram[button - 1], gesture)) {
        m_holdHasAction[button - 1] = true;
    }
}

// Only the window's thread marks holds; an action thread reads what its cell carries. The hold's
// program stays: a double's first release does not end its gesture.
void CAgent::EndHold(int button) {
    m_holdHasAction[button - 1] = false;
    // A repeat that has not started by the release would act after it.
    m_workers.DropQueuedRepeats(button);
}

LRESULT CAgent::OnGestureWatch(WPARAM wParam, LPARAM start) {
    HWND window = reinterpret_cast<HWND>(wParam);
    if (start == 0) {
        if (window && window == m_gestureWatcher) {
            m_gestureWatcher = nullptr;
            return 1;
        }
        return 0;
    }
    if (start != 1 || !window || !IsWindow(window)) {
        return 0;
    }
    // Another session's window (another user's desktop) hears nothing of this user's buttons.
    DWORD processId = 0;
    DWORD itsSession = 0;
    DWORD ownSession = 0;
    if (!GetWindowThreadProcessId(window, &processId) || !processId ||
        !ProcessIdToSessionId(processId, &itsSession) ||
        !ProcessIdToSessionId(GetCurrentProcessId(), &ownSession) || itsSession != ownSession) {
        return 0;
    }
    m_gestureWatcher = window;
    return 1;
}

LRESULT CAgent::OnBrightnessLevel(WPARAM level, LPARAM point) {
    // Numbers only, each checked: any process of the session can post this message. The message filter
    // (UIPI) is left as it is: GlowAdjust is started by the agent with the agent's own token, so at its
    // integrity level, and its posts are never filtered; letting the message through for an elevated agent
    // would only let processes of lower levels in.
    BrightnessLevelNote note;
    if (m_ending || !ReadBrightnessLevelNote(level, point, note)) {
        return 0;
    }
    HMONITOR monitor = MonitorFromPoint(note.point, MONITOR_DEFAULTTONULL);
    if (!monitor) {
        return 0;
    }
    return m_levelWindows.Show(monitor, note.percent) ? 1 : 0;
}

void CAgent::PostGestureSeen(int button, Gesture gesture) {
    if (!m_gestureWatcher || GestureSeenMessage == 0) {
        return;
    }
    // A window that has gone (its dialog closed without the stop) is forgotten; so is one whose queue
    // takes no more.
    if (!IsWindow(m_gestureWatcher) ||
        !PostMessageW(m_gestureWatcher, GestureSeenMessage, static_cast<WPARAM>(button), static_cast<LPARAM>(gesture))) {
        m_gestureWatcher = nullptr;
    }
}

void CAgent::SetRepeatTimer(UINT timerId, UINT milliseconds) { SetTimer(m_window, timerId, milliseconds, nullptr); }

void CAgent::KillRepeatTimer(UINT timerId) { KillTimer(m_window, timerId); }

ULONGLONG CAgent::NowMs() {
    // The performance counter, not the tick count: the tick may move in steps of 15.6 ms.
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<ULONGLONG>(now.QuadPart / (frequency.QuadPart / 1000));
}

void CAgent::RunAction(int button, bool firstOfHold, bool repeat, const ForegroundProgram& program,
                       Gesture gesture) {
    // One read of the button's gesture; a press's missing values get their defaults first, when there are
    // any (a held or double gesture has none: unset does nothing). The sound switch is the settings
    // key's in every program.
    ButtonActionSettings settings;
    m_store.LoadGestureAction(button, gesture, settings);
    // Then the program's own setting of that gesture, if it has one: one open of its key, for reading.
    if (program.fileName[0]) {
        ReadProgramGestureAction(m_programsKey.c_str(), program.fileName, button, gesture, settings);
    }
    // A button that does nothing here (off in the settings key, or in the program's own key) makes no
    // sound either: the sound tells the user that the press did something.
    if (ButtonActs(settings)) {
        PlaySoundOncePerHold(firstOfHold, settings);
    }
    m_launcher.RunButtonAction(button, settings, repeat);
}

void CAgent::PlaySoundOncePerHold(bool firstOfHold, const ButtonActionSettings& settings) {
    // The hold's first action asks for it, whenever its worker gets here: actions of quick taps may run
    // after their button's release, and several at once.
    if (!firstOfHold || !SoundIsOn(settings.SoundMode)) {
        return;
    }
    wchar_t flag[kTextChars];
    m_texts.CopyText(textkey::kSecondDisplayFlag, flag, kTextChars);
    if (wcscmp(flag, L"1") == 0) {
        return;
    }
    // Each action builds its own copy of the path: nothing to keep apart between threads.
    wchar_t soundPath[kTextChars];
    if (m_programFolder[0] && JoinText(soundPath, m_programFolder, kSoundFile)) {
        m_platform.playSound(soundPath);
    }
}

bool CAgent::WaitForActions(DWORD timeoutMs) { return m_workers.WaitUntilIdle(timeoutMs); }

bool CAgent::StopActions(DWORD timeoutMs) { return m_workers.Stop(timeoutMs); }

namespace {

void StopRunningAgent() {
    HWND window = FindWindowW(kWindowClassName, nullptr);
    if (window) {
        // The running agent shuts down in its WM_DESTROY handler; this waits until it has, but never
        // longer than a bound, nor at all for an agent that hangs.
        DWORD_PTR result = 0;
        SendMessageTimeoutW(window, WM_DESTROY, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, kStopRequestMs, &result);
    }
}

}  // namespace

int RunAgent(HINSTANCE instance, const wchar_t* commandLine, const AgentPlatform& platform) {
    const AgentArguments arguments = ReadAgentArguments(commandLine);
    // The rights are settled before the mutex: the start through the shell must not find this
    // process's mutex, and an agent that ends for its rights never counted as running.
    TOKEN_ELEVATION_TYPE shell = TokenElevationTypeDefault;
    const TOKEN_ELEVATION_TYPE own = arguments.stop ? TokenElevationTypeDefault : platform.processElevationType();
    const bool shellKnown = own == TokenElevationTypeFull && platform.desktopShellElevationType(&shell);
    switch (ChooseStartRoute(arguments, own, shellKnown, shell)) {
    case StartRoute::StartThroughShell: {
        wchar_t program[kTextChars] = L"";
        wchar_t folder[kTextChars] = L"";
        const DWORD chars = GetModuleFileNameW(nullptr, program, kTextChars);
        if (chars == 0 || chars >= static_cast<DWORD>(kTextChars) || !MakeModulePath(folder, L"") ||
            !platform.startThroughDesktopShell(program, folder, kFromDesktopShellSwitch)) {
            return 0;  // as every early end: nothing was bound, nothing is said
        }
        return 0;
    }
    case StartRoute::EndElevated:
        return 0;
    case StartRoute::StopRunningAgent:
    case StartRoute::Run:
        break;
    }

    SetLastError(ERROR_SUCCESS);
    CcScopedHandle mutex(CreateMutexW(nullptr, FALSE, kMutexName));
    if (!mutex) {
        return 0;
    }
    const bool agentRuns = GetLastError() == ERROR_ALREADY_EXISTS;
    if (arguments.stop) {
        if (agentRuns) {
            StopRunningAgent();
        }
        return 0;
    }
    if (agentRuns) {
        return 0;
    }
    // Among the last applications that the system closes at shutdown.
    SetProcessShutdownParameters(0x100, 0);

    wchar_t settingsPath[kTextChars] = L"";
    FindLanguageFile(settingsPath);
    wchar_t programFolder[kTextChars] = L"";
    MakeModulePath(programFolder, L"");
    std::unique_ptr<CAgent> agent(new CAgent(settingsPath, programFolder, platform));
    if (!agent->CreateHiddenWindow(instance)) {
        return 0;
    }
    MSG message = {};
    BOOL got;
    // GetMessageW returns -1 on an error; only a real WM_QUIT ends the loop with its code.
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
        if (got == -1) {
            break;
        }
        // WM_QUIT comes only once the queue is empty; after the stop, a flood of presses still queued
        // would hold the end up for nothing.
        if (agent->IsEnding()) {
            message.message = WM_QUIT;
            message.wParam = 0;
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    const int exitCode = message.message == WM_QUIT ? static_cast<int>(message.wParam) : 0;
    // Actions still at work use the agent; if one does not end in time, the agent is left to the end
    // of the process rather than freed under it.
    if (!agent->StopActions(kActionDrainMs)) {
        CAgent* leftRunning = agent.release();
        (void)leftRunning;
    }
    return exitCode;
}

}  // namespace agent
