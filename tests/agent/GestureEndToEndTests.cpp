// A button with two gestures through the whole road: the real agent program, the button simulator, the
// real programs it starts. Button 1 starts Wine's Notepad when pressed and sends Ctrl+C (through KeyPulse)
// when held down; the hold is seen by a low-level keyboard recorder, the press by Notepad's window.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "AgentProcessFixture.h"
#include "ForegroundGrantKeys.h"

using namespace agentprocesstest;

namespace {

// The ids of the running processes whose program file is `fileName`.
std::set<DWORD> ProcessesNamed(const wchar_t* fileName) {
    std::set<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot list the processes, error " << GetLastError();
        return ids;
    }
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, fileName) == 0) {
            ids.insert(entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
    return ids;
}

// A visible top-level window of process `processId`, or null.
HWND VisibleWindowOf(DWORD processId) {
    struct Search {
        DWORD processId;
        HWND found;
    } search = {processId, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->processId && IsWindowVisible(window)) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The Notepads that were not running when the object was made: each closed (WM_CLOSE to its windows, an
// untouched document asks nothing) and waited for at the end, ended by force if it stays.
class NewNotepads {
public:
    NewNotepads() : m_before(ProcessesNamed(kNotepad)) {}
    ~NewNotepads() {
        for (DWORD id : Started()) {
            HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id);
            if (!process) {
                continue;  // already gone
            }
            if (HWND window = VisibleWindowOf(id)) {
                PostMessageW(window, WM_CLOSE, 0, 0);
            }
            if (!testsupport::PumpUntilSignalled(process, kWait)) {
                ADD_FAILURE() << "Notepad " << id << " did not close";
                TerminateProcess(process, 1);
                WaitForSingleObject(process, kWait);
            }
            CloseHandle(process);
        }
    }
    NewNotepads(const NewNotepads&) = delete;
    NewNotepads& operator=(const NewNotepads&) = delete;

    std::set<DWORD> Started() const {
        std::set<DWORD> started;
        for (DWORD id : ProcessesNamed(kNotepad)) {
            if (!m_before.count(id)) {
                started.insert(id);
            }
        }
        return started;
    }
    // Waits until a Notepad started since shows a window: that window, or null when none came in time.
    // A window of another process signals nothing here: the state is sampled.
    HWND WaitForWindow() const {
        const ULONGLONG deadline = GetTickCount64() + kWait;
        while (GetTickCount64() < deadline) {
            for (DWORD id : Started()) {
                if (HWND window = VisibleWindowOf(id)) {
                    return window;
                }
            }
            testsupport::PumpUntilSignalled(nullptr, 10);
        }
        return nullptr;
    }

    static constexpr wchar_t kNotepad[] = L"notepad.exe";

private:
    std::set<DWORD> m_before;
};

std::wstring SystemNotepad() {
    wchar_t folder[MAX_PATH] = L"";
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    EXPECT_TRUE(length > 0 && length < MAX_PATH);
    return std::wstring(folder) + L"\\notepad.exe";
}

struct KeyEvent {
    DWORD virtualKey;
    bool up;
    bool operator==(const KeyEvent& other) const { return virtualKey == other.virtualKey && up == other.up; }
};

void PrintTo(const KeyEvent& event, std::ostream* out) {
    *out << event.virtualKey << (event.up ? " up" : " down");
}

// The keys the started programs sent: the agent's foreground grants left out (each start has one).
std::vector<KeyEvent> EventsOf(const testsupport::KeyRecorder& keys) {
    std::vector<KeyEvent> events;
    for (const auto& event : testsupport::WithoutForegroundGrants(keys.Events())) {
        events.push_back({event.virtualKey, event.IsUp()});
    }
    return events;
}

std::string Describe(const std::vector<KeyEvent>& events) {
    std::string text;
    for (const KeyEvent& event : events) {
        text += (text.empty() ? "" : ", ") + std::to_string(event.virtualKey) + (event.up ? " up" : " down");
    }
    return text.empty() ? "none" : text;
}

using GestureEndToEnd = AgentProcess;

TEST_F(GestureEndToEnd, APressStartsNotepadAndAHoldSendsCtrlC) {
    const std::wstring notepad = SystemNotepad();
    ASSERT_TRUE(testsupport::FileExists(notepad)) << "Wine's Notepad is not in the system folder";
    testsupport::CopyFileOrFail(testsupport::SuiteBinPath(L"KeyPulse.exe"), m_folder + L"\\KeyPulse.exe");
    SetButton(1, 0, notepad, L"");
    CcRegistryWrite(1, L"LongEnableButton", 1);
    CcRegistryWrite(1, L"LongEnableAction", 1);
    CcRegistryWrite(1, L"LongKeys", std::wstring(L"Ctrl+C"));
    CcRegistryWrite(1, L"LongScanCode", DWORD{'C'});

    NewNotepads notepads;
    testsupport::KeyRecorder keys(testsupport::KeyRecorder::Grants::Recorded);
    StartAgent();
    const std::vector<KeyEvent> ctrlC = {{VK_LCONTROL, false}, {'C', false}, {'C', true}, {VK_LCONTROL, true}};

    // Held past LongPressTime: Ctrl+C, and no Notepad.
    ASSERT_EQ(Sim(L"long 1"), 0);
    // KeyPulse may still be sending when the agent's work is done: the recorder's marker waits for it.
    const ULONGLONG deadline = GetTickCount64() + kWait;
    while (EventsOf(keys).size() < ctrlC.size() && GetTickCount64() < deadline) {
        ASSERT_TRUE(keys.Flush());
    }
    Sync();
    ASSERT_TRUE(keys.Flush());
    EXPECT_EQ(EventsOf(keys), ctrlC);
    ASSERT_FALSE(keys.Events().empty());
    EXPECT_TRUE(testsupport::IsForegroundGrant(keys.Events()[0])) << "no grant before KeyPulse's start";
    // The worker that would have started Notepad has ended: a Notepad it started would be running now.
    EXPECT_TRUE(notepads.Started().empty()) << "the hold started Notepad";

    // A tap: Notepad's window, and no keys but the agent's grant before the start.
    keys.Clear();
    ASSERT_EQ(Sim(L"tap 1"), 0);
    const HWND window = notepads.WaitForWindow();
    ASSERT_NE(window, nullptr) << "no Notepad window appeared after the tap";
    EXPECT_EQ(testsupport::ClassNameOf(window), L"Notepad");
    Sync();
    ASSERT_TRUE(keys.Flush());
    EXPECT_TRUE(EventsOf(keys).empty()) << "the tap sent " << Describe(EventsOf(keys));
    ASSERT_FALSE(keys.Events().empty());
    EXPECT_TRUE(testsupport::IsForegroundGrant(keys.Events()[0])) << "no grant before Notepad's start";
    EXPECT_EQ(notepads.Started().size(), 1u) << "one tap, one Notepad";
}

}  // namespace
