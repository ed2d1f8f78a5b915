// The gestures through the real agent program, driven by the button simulator: each gesture starts a
// probe with its own arguments. Every wait is for a record, a gesture the agent names, or the sync
// button's probe; the exact timing rules are GestureRecognizerTests' (a fake clock).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "AgentProcessFixture.h"
#include "Gestures.h"

using namespace agentprocesstest;

namespace {

// What the watching window was told, in order: (button, gesture).
std::vector<std::pair<WPARAM, LPARAM>> g_seen;
UINT g_seenMessage = 0;

LRESULT CALLBACK WatchingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == g_seenMessage && message != 0) {
        g_seen.emplace_back(wParam, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

double Milliseconds(long long from, long long to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to - from) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Timers never fire early by more than the system's tick.
constexpr double kTimerSlack = 16.0;

class AgentProcessGesture : public AgentProcess {
protected:
    AgentProcessGesture() {
        g_seen.clear();
        g_seenMessage = RegisterWindowMessageW(kGestureSeenMessage);
        m_probe = testsupport::InstallProbe(m_temp.MakeDir(L"Gesture Tools"), L"Gesture.exe");
        SetButton(1, 0, m_probe, L"press");
        SetButton(2, 0, m_probe, L"two");
    }
    ~AgentProcessGesture() override {
        if (m_watching) {
            DestroyWindow(m_watching);
        }
    }

    // Button 1's held ("Long") or double ("Double") gesture starts the probe with `cmdLine`.
    static void SetGesture(const wchar_t* gesture, const std::wstring& program, const std::wstring& cmdLine) {
        const auto name = [gesture](const wchar_t* value) { return testsupport::Format(L"Btn1%ls%ls", gesture, value); };
        WriteDword(name(L"EnableButton"), 1);
        WriteDword(name(L"EnableAction"), 0);
        WriteText(name(L"Program"), program);
        WriteText(name(L"CmdLine"), cmdLine);
        WriteText(name(L"CurrentDir"), L"");
    }
    static void WriteDword(const std::wstring& name, DWORD value) { WriteValue(name, REG_DWORD, &value, sizeof value); }
    static void WriteText(const std::wstring& name, const std::wstring& text) {
        WriteValue(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    static void SetTimings(DWORD longMs, DWORD doubleMs) {
        WriteDword(kLongPressTimeValue, longMs);
        WriteDword(kDoublePressTimeValue, doubleMs);
    }
    std::vector<std::wstring> Arguments() const {
        std::vector<std::wstring> seen;
        for (const ProbeRecord& record : ProbeLog(m_probe).Read()) {
            seen.push_back(record.arguments);
        }
        return seen;
    }
    bool AwaitRecords(size_t count) const { return ProbeLog(m_probe).WaitForRecords(count, kWait); }

    // A window of this test that the agent names its gestures to.
    void StartWatching() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = WatchingWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"GestureWatchingWindow";
        RegisterClassW(&windowClass);
        m_watching = CreateWindowExW(0, L"GestureWatchingWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(m_watching, nullptr);
        DWORD_PTR taken = 0;
        ASSERT_TRUE(SendMessageTimeoutW(m_window, RegisterWindowMessageW(kGestureWatchMessage),
                                        reinterpret_cast<WPARAM>(m_watching), 1, SMTO_BLOCK, kWait, &taken));
        ASSERT_EQ(taken, 1u);
    }
    // Pumps until the agent has named `count` gestures. Posted messages signal nothing: sampled.
    bool AwaitSeen(size_t count) const {
        const ULONGLONG deadline = GetTickCount64() + kWait;
        CcScopedHandle never(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        while (g_seen.size() < count) {
            if (GetTickCount64() >= deadline) {
                return false;
            }
            testsupport::PumpUntilSignalled(never.Get(), 10);
        }
        return true;
    }
    // The stamps the simulator wrote to `path`, one per message: (counter, lParam).
    static std::vector<std::pair<long long, long long>> ReadStamps(const std::wstring& path) {
        std::vector<std::pair<long long, long long>> stamps;
        std::ifstream file(path.c_str());
        long long counter = 0, button = 0, state = 0;
        while (file >> counter >> button >> state) {
            stamps.emplace_back(counter, state);
        }
        return stamps;
    }

    std::wstring m_probe;
    HWND m_watching = nullptr;
};

// One step of a sequence: a simulator command, a wait for the probe's records, or a lock and unlock
// posted behind what the simulator posted.
struct SequenceStep {
    enum Kind { Sim, Await, LockAndUnlock } kind;
    const wchar_t* command = L"";
    size_t records = 0;
};
SequenceStep SimStep(const wchar_t* command) { return {SequenceStep::Sim, command, 0}; }
SequenceStep AwaitStep(size_t records) { return {SequenceStep::Await, L"", records}; }
SequenceStep LockStep() { return {SequenceStep::LockAndUnlock, L"", 0}; }

TEST_F(AgentProcessGesture, SequencesStartTheGesturesTheyMake) {
    SetGesture(L"Long", m_probe, L"long");
    SetGesture(L"Double", m_probe, L"double");
    using Seen = std::vector<std::wstring>;
    const struct {
        const char* what;
        bool longSet, doubleSet;
        DWORD longMs, doubleMs;
        std::vector<SequenceStep> steps;
        Seen started;       // in the order started; sorted when `anyOrder`
        bool anyOrder;
        bool moreRepeats;   // a hold's repeats may add more of the last one before the release
    } cases[] = {
        {"long set, a tap", true, false, 3000, 300, {SimStep(L"tap 1")}, {L"press"}, false, false},
        {"long set, held shorter", true, false, 3000, 300, {SimStep(L"script \"press 1; wait 100; release 1\"")},
         {L"press"}, false, false},
        {"long set, held longer", true, false, 150, 300, {SimStep(L"press 1"), AwaitStep(1), SimStep(L"release 1")},
         {L"long"}, false, false},
        {"double set, two taps inside", false, true, 600, 3000, {SimStep(L"script \"tap 1; tap 1\"")}, {L"double"},
         false, false},
        {"double set, two taps outside", false, true, 600, 150,
         {SimStep(L"tap 1"), AwaitStep(1), SimStep(L"tap 1"), AwaitStep(2)}, {L"press", L"press"}, false, false},
        {"double set, a tap then a hold", false, true, 600, 3000,
         {SimStep(L"script \"tap 1; press 1\""), AwaitStep(1), SimStep(L"release 1")}, {L"double"}, false, false},
        {"double set, held", false, true, 600, 150, {SimStep(L"press 1"), AwaitStep(3), SimStep(L"release 1")},
         {L"press", L"press", L"press"}, false, true},
        {"both set, a tap", true, true, 3000, 150, {SimStep(L"tap 1"), AwaitStep(1)}, {L"press"}, false, false},
        {"both set, held", true, true, 150, 3000, {SimStep(L"press 1"), AwaitStep(1), SimStep(L"release 1")},
         {L"long"}, false, false},
        {"both set, two taps", true, true, 3000, 3000, {SimStep(L"script \"tap 1; tap 1\"")}, {L"double"}, false,
         false},
        {"double set, another button between", false, true, 600, 3000, {SimStep(L"script \"tap 1; tap 2\"")},
         {L"press", L"two"}, true, false},
        // The lock drops the first tap's wait: the next tap begins a gesture of its own (a double if
        // the lock had not dropped it), which button 2's press ends.
        {"double set, a lock during the wait", false, true, 600, 3000,
         {SimStep(L"tap 1"), LockStep(), SimStep(L"script \"tap 1; tap 2\"")}, {L"press", L"two"}, true, false},
    };
    StartAgent();
    ProbeLog log(m_probe);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteDword(L"Btn1LongEnableButton", c.longSet ? 1 : 0);
        WriteDword(L"Btn1DoubleEnableButton", c.doubleSet ? 1 : 0);
        SetTimings(c.longMs, c.doubleMs);
        log.Clear();
        for (const SequenceStep& step : c.steps) {
            switch (step.kind) {
            case SequenceStep::Sim:
                ASSERT_EQ(Sim(step.command), 0);
                break;
            case SequenceStep::Await:
                ASSERT_TRUE(AwaitRecords(step.records)) << "only " << log.Read().size() << " started";
                break;
            case SequenceStep::LockAndUnlock:
                // Posted, so that the agent takes them after the simulator's messages.
                ASSERT_TRUE(PostMessageW(m_window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0));
                ASSERT_TRUE(PostMessageW(m_window, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0));
                break;
            }
        }
        Sync();
        Seen started = Arguments();
        if (c.moreRepeats && started.size() > c.started.size()) {
            EXPECT_EQ(std::count(started.begin(), started.end(), c.started.back()),
                      static_cast<long>(started.size())) << "the hold's repeats";
            started.resize(c.started.size());
        }
        if (c.anyOrder) {
            std::sort(started.begin(), started.end());
        }
        EXPECT_EQ(started, c.started);
    }
    EXPECT_TRUE(m_agent->IsRunning());
}

// The program in front at the first press decides the gestures: this test program's own window, whose
// key sets a double and turns the held gesture off, and then a program without a key of its own.
TEST_F(AgentProcessGesture, AProgramsOwnGesturesApplyWhileItsWindowIsInTheFront) {
    const std::wstring own = testsupport::InstallProbe(m_temp.MakeDir(L"Own"), L"Own.exe");
    SetGesture(L"Long", m_probe, L"long");
    SetTimings(150, 3000);
    wchar_t self[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring keyPath = ProgramKeyPath(kProgramSettingsKey, FileNameOfPath(self).c_str());
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const auto dword = [key](const wchar_t* name, DWORD value) {
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    };
    const auto text = [key](const wchar_t* name, const std::wstring& value) {
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    };
    dword(L"Btn1LongEnableButton", 0);
    dword(L"Btn1DoubleEnableButton", 1);
    dword(L"Btn1DoubleEnableAction", 0);
    text(L"Btn1DoubleProgram", own);
    text(L"Btn1DoubleCmdLine", L"own double");
    RegCloseKey(key);
    StartAgent();
    ProbeLog ownLog(own);
    ProbeLog log(m_probe);
    {
        HWND window = CreateWindowExW(0, L"#32770", L"Own window", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40, 300,
                                      120, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(BringToFront(window));
        ASSERT_EQ(Sim(L"script \"tap 1; tap 1\""), 0);
        std::vector<ProbeRecord> records;
        ASSERT_TRUE(ownLog.WaitForRecords(1, kWait, &records));
        EXPECT_EQ(records[0].arguments, L"own double");
        // Held in that program: no long gesture there, so the press at the end of the double's wait.
        ASSERT_EQ(Sim(L"press 1"), 0);
        ASSERT_TRUE(log.WaitForRecords(1, kWait, &records));
        ASSERT_EQ(Sim(L"release 1"), 0);
        Sync();
        EXPECT_EQ(Arguments()[0], L"press");
        DestroyWindow(window);
    }
    log.Clear();
    {
        testsupport::FrontProgram other(m_temp.MakeDir(L"Other"), L"Other.exe");
        ASSERT_NE(other.Window(), nullptr);
        ASSERT_TRUE(BringToFront(other.Window()));
        ASSERT_EQ(Sim(L"press 1"), 0);
        ASSERT_TRUE(AwaitRecords(1));
        ASSERT_EQ(Sim(L"release 1"), 0);
        Sync();
        EXPECT_EQ(Arguments(), std::vector<std::wstring>{L"long"}) << "the settings key's held gesture";
        EXPECT_EQ(ownLog.Read().size(), 1u);
    }
}

// Values that no settings program writes: a gesture's EnableButton of another type or with only high
// bits, texts far longer than a record, a number as text. None is taken as set or as a text; nothing
// unsafe starts and the agent goes on.
TEST_F(AgentProcessGesture, HostileGestureValuesAreNeverTakenAsSet) {
    SetTimings(3000, 3000);
    const std::wstring one = L"1";
    const BYTE binary[] = {1, 0, 0, 0};
    const ULONGLONG qword = 1;
    const DWORD highBits = 0x00010000;
    const struct {
        const char* what;
        DWORD type;
        const void* data;
        DWORD bytes;
    } enables[] = {
        {"text", REG_SZ, one.c_str(), 4},
        {"binary", REG_BINARY, binary, sizeof binary},
        {"qword", REG_QWORD, &qword, sizeof qword},
        {"only high bits", REG_DWORD, &highBits, sizeof highBits},
        {"too short a number", REG_DWORD, &highBits, 2},
    };
    StartAgent();
    ProbeLog log(m_probe);
    for (const auto& e : enables) {
        SCOPED_TRACE(e.what);
        WriteValue(L"Btn1LongEnableButton", e.type, e.data, e.bytes);
        WriteValue(L"Btn1DoubleEnableButton", e.type, e.data, e.bytes);
        log.Clear();
        // A button with neither set acts at its press, while still held.
        ASSERT_EQ(Sim(L"press 1"), 0);
        ASSERT_TRUE(AwaitRecords(1)) << "the press waited for a gesture";
        ASSERT_EQ(Sim(L"release 1"), 0);
        Sync();
        EXPECT_EQ(Arguments()[0], L"press");
    }

    // A held gesture that is set, with hostile texts: the agent names the gesture (the window's gate)
    // and starts at most the program with an empty command line.
    StartWatching();
    SetTimings(150, 3000);
    const std::wstring huge(100000, L'x');
    const std::wstring number = L"0";
    const struct {
        const char* what;
        const wchar_t* value;
        DWORD type;
        std::wstring data;
        const wchar_t* arguments;  // null: nothing starts
    } texts[] = {
        {"a huge program", L"Btn1LongProgram", REG_SZ, huge, nullptr},
        {"a huge command line", L"Btn1LongCmdLine", REG_SZ, huge, L""},
        {"a huge working folder", L"Btn1LongCurrentDir", REG_EXPAND_SZ, huge, L"long"},
        {"a program with no end", L"Btn1LongProgram", REG_BINARY, L"C:\\x", nullptr},
        {"the kind of action as text", L"Btn1LongEnableAction", REG_SZ, number, nullptr},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.what);
        SetGesture(L"Long", m_probe, L"long");
        // Without its terminating zero, the text ends at the value's end.
        WriteValue(t.value, t.type, t.data.c_str(), static_cast<DWORD>(t.data.size() * sizeof(wchar_t)));
        log.Clear();
        const size_t seen = g_seen.size();
        ASSERT_EQ(Sim(L"press 1"), 0);
        ASSERT_TRUE(AwaitSeen(seen + 1));
        EXPECT_EQ(g_seen.back(), (std::pair<WPARAM, LPARAM>{1, static_cast<LPARAM>(Gesture::Long)}));
        ASSERT_EQ(Sim(L"release 1"), 0);
        Sync();
        const std::vector<std::wstring> started = Arguments();
        if (t.arguments) {
            EXPECT_EQ(started, std::vector<std::wstring>{t.arguments});
        } else {
            EXPECT_EQ(started, std::vector<std::wstring>{});
        }
    }
    EXPECT_TRUE(m_agent->IsRunning());
}

// Timings that are missing, out of range, of another type or of all 32 bits read as the defaults: a held
// gesture comes no earlier than 600 ms after the press, a single press with a double set no earlier
// than 300 ms after its release; and both come.
TEST_F(AgentProcessGesture, HostileTimingsFallBackToTheDefaults) {
    SetGesture(L"Long", m_probe, L"long");
    SetGesture(L"Double", m_probe, L"double");
    const std::wstring text = L"200";
    const DWORD zero = 0, all = 0xFFFFFFFF, low = 149, lowWord = 0x00010000 | 200;
    const struct {
        const char* what;
        DWORD type;
        const void* data;
        DWORD bytes;
    } timings[] = {
        {"missing", REG_NONE, nullptr, 0},       {"0", REG_DWORD, &zero, sizeof zero},
        {"2^32-1", REG_DWORD, &all, sizeof all}, {"149", REG_DWORD, &low, sizeof low},
        {"200 in the low word only", REG_DWORD, &lowWord, sizeof lowWord},
        {"200 as text", REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))},
    };
    const std::wstring stampPath = m_temp.File(L"stamps.txt");
    StartAgent();
    ProbeLog log(m_probe);
    for (const auto& t : timings) {
        SCOPED_TRACE(t.what);
        for (const wchar_t* name : {kLongPressTimeValue, kDoublePressTimeValue}) {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kButtonSettingsKey, name);
            if (t.data) {
                WriteValue(name, t.type, t.data, t.bytes);
            }
        }
        // Held: the long action.
        WriteDword(L"Btn1DoubleEnableButton", 0);
        log.Clear();
        DeleteFileW(stampPath.c_str());
        ASSERT_EQ(Sim(L"--stamp \"" + stampPath + L"\" press 1"), 0);
        std::vector<ProbeRecord> records;
        ASSERT_TRUE(log.WaitForRecords(1, kWait, &records)) << "the held gesture never came";
        ASSERT_EQ(Sim(L"release 1"), 0);
        std::vector<std::pair<long long, long long>> stamps = ReadStamps(stampPath);
        ASSERT_EQ(stamps.size(), 1u);
        EXPECT_EQ(records[0].arguments, L"long");
        EXPECT_GE(Milliseconds(stamps[0].first, records[0].counter), kDefaultLongPressMs - kTimerSlack);
        Sync();

        // A tap with only a double set: the press at the end of the wait after the release.
        WriteDword(L"Btn1LongEnableButton", 0);
        WriteDword(L"Btn1DoubleEnableButton", 1);
        log.Clear();
        DeleteFileW(stampPath.c_str());
        ASSERT_EQ(Sim(L"--stamp \"" + stampPath + L"\" tap 1"), 0);
        ASSERT_TRUE(log.WaitForRecords(1, kWait, &records)) << "the press after the double's wait never came";
        stamps = ReadStamps(stampPath);
        ASSERT_EQ(stamps.size(), 2u);
        EXPECT_EQ(records[0].arguments, L"press");
        EXPECT_GE(Milliseconds(stamps[1].first, records[0].counter), kDefaultDoublePressMs - kTimerSlack);
        Sync();
        WriteDword(L"Btn1LongEnableButton", 1);
    }
}

}  // namespace
