#pragma once

// What ShownWindow.exe (the running program whose window a press brings to the front), ForegroundSetter.exe
// (the floor: a minimal program that brings that window to the front itself) and the agent bench share: one
// named file mapping, made by the bench before it starts either program, and one event.
//
// ShownWindow.exe counts each time its window comes to the front, that is, is active and not minimised,
// with the QueryPerformanceCounter value taken in its own window procedure at that moment: the time is
// the window's, not the moment another process happens to look. A second start of the program while the
// first runs makes no window: it counts itself in `laterStarts` and ends, so that an agent that starts the
// program again instead of showing it is seen as doing so. Each change sets the event.
#include <windows.h>

#include "CcHandles.h"

namespace shownwindow {

inline constexpr wchar_t kStateName[] = L"Local\\SentrelBench.ShownWindow.State";
inline constexpr wchar_t kChangedEventName[] = L"Local\\SentrelBench.ShownWindow.Changed";
inline constexpr wchar_t kWindowClass[] = L"SentrelBenchShownWindow";
inline constexpr wchar_t kSetterClass[] = L"SentrelBenchForegroundSetter";
// Posted to the setter's window: bring the window in wParam to the front (restored if minimised).
inline constexpr UINT kBringToFrontMessage = WM_APP + 1;

struct State {
    volatile LONGLONG window;        // the first instance's window, 0 until it exists
    volatile LONGLONG setterWindow;  // ForegroundSetter.exe's message window, 0 until it exists
    volatile LONGLONG frontAt;       // counter value of the last coming to the front
    volatile LONG fronts;            // times the window came to the front (frontAt is written first)
    volatile LONG inFront;           // 1 while it is active and not minimised
    volatile LONG laterStarts;       // starts of the program while its first instance ran
};

// The state as the two programs open it: the bench's mapping and event. Get() is null when either is
// missing (the program was not started by the bench).
class OpenedState {
public:
    OpenedState()
        : m_mapping(OpenFileMappingW(FILE_MAP_WRITE, FALSE, kStateName)),
          m_changed(OpenEventW(EVENT_MODIFY_STATE, FALSE, kChangedEventName)),
          m_view(m_mapping ? MapViewOfFile(m_mapping.Get(), FILE_MAP_WRITE, 0, 0, sizeof(State)) : nullptr) {}
    OpenedState(const OpenedState&) = delete;
    OpenedState& operator=(const OpenedState&) = delete;

    State* Get() const { return m_view.Get() && m_changed ? static_cast<State*>(m_view.Get()) : nullptr; }
    // The event that each change sets.
    HANDLE Changed() const { return m_changed.Get(); }

private:
    CcScopedHandle m_mapping;
    CcScopedHandle m_changed;
    CcMappedView m_view;
};

inline HWND WindowOf(LONGLONG value) { return reinterpret_cast<HWND>(static_cast<LONG_PTR>(value)); }
inline LONGLONG ValueOf(HWND window) { return static_cast<LONGLONG>(reinterpret_cast<LONG_PTR>(window)); }

}  // namespace shownwindow
