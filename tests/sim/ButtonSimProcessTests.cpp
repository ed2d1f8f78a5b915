// ButtonSim.exe against a window of the agent's class that this test makes: the messages it receives
// are compared with a table. The class name is the agent's, so these tests hold the "agent" lock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ButtonRecords.h"
#include "ButtonSim.h"
#include "Gestures.h"
#include "TestSupport.h"

namespace {

// The user's LongPressTime in the agent's settings key, which the simulator reads for "long N": gone
// before and after the test.
class StoredLongPressTime {
public:
    StoredLongPressTime() { Remove(); }
    ~StoredLongPressTime() { Remove(); }
    StoredLongPressTime(const StoredLongPressTime&) = delete;
    StoredLongPressTime& operator=(const StoredLongPressTime&) = delete;

    void Set(DWORD type, const void* data, DWORD bytes) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, kLongPressTimeValue, 0, type, static_cast<const BYTE*>(data), bytes),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void SetNumber(DWORD milliseconds) { Set(REG_DWORD, &milliseconds, sizeof milliseconds); }
    static void Remove() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, kLongPressTimeValue);
            RegCloseKey(key);
        }
    }
};

// Runs ButtonSim.exe as a separate process and checks the messages it posts, its text output and
// its exit code. The fixture puts up a window of the agent's class, ties it to the test object
// through GWLP_USERDATA and lets WindowProc append each button message to m_received.
// RunAndCollect has to come before Received, because the messages reach WindowProc when it drains
// this thread's queue after the program has ended. The last two tests use no fixture and so make
// no such window.
long long CounterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// A hidden window of the agent's class and title that records the button messages it gets.
class ButtonSimToWindow : public testing::Test {
protected:
    // The order matters. The search for a foreign window comes first, since later it would find
    // this test's own one. The pointer for WindowProc is stored last, when the window exists;
    // messages sent during creation find zero there and take the default path. A failed ASSERT
    // leaves m_window null, which TearDown allows for.
    void SetUp() override {
        ASSERT_EQ(FindWindowW(buttonsim::kAgentWindowClass, nullptr), nullptr)
            << "a window of the agent's class is already there (an agent left running?)";
        // Windows gives one number to a name within a session, so two processes that register the
        // same name agree on the message without sharing a constant. Zero means that registering
        // failed.
        m_buttonMessage = RegisterWindowMessageW(buttonsim::kButtonMessageName);
        ASSERT_NE(m_buttonMessage, 0u);
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = buttonsim::kAgentWindowClass;
        // Nothing here unregisters the class, so it is still there when a second test of the
        // fixture runs in the same process. Registering it again would fail.
        if (!GetClassInfoExW(windowClass.hInstance, windowClass.lpszClassName, &windowClass)) {
            ASSERT_NE(RegisterClassExW(&windowClass), 0);
        }
        m_window = CreateWindowExW(0, buttonsim::kAgentWindowClass, buttonsim::kAgentWindowClass,
                                   WS_POPUP | WS_DISABLED, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(m_window, nullptr);
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }

    void TearDown() override {
        if (m_window) {
            DestroyWindow(m_window);
        }
    }

    // Runs ButtonSim.exe to its end, then takes every message it posted from this thread's queue.
    testsupport::ProgramRun RunAndCollect(const std::wstring& arguments) {
        // Starting from an empty list lets a test call this repeatedly: Received then speaks of
        // the latest run alone.
        m_received.clear();
        testsupport::ProgramRun run = testsupport::RunButtonSim(arguments);
        EXPECT_TRUE(run.finished);
        // Whatever it posted is in the queue by now: PostMessageW returns after queueing.
        MSG message;
        // The null window handle takes messages for any window of this thread. PeekMessageW does
        // not wait, so the loop ends at an empty queue even if the program posted nothing.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
        return run;
    }

    // "1 1; 1 0": wParam and lParam of each button message received, in order.
    std::wstring Received() const {
        std::wstring text;
        for (const auto& message : m_received) {
            text += (text.empty() ? L"" : L"; ") + std::to_wstring(message.first) + L" " +
                    std::to_wstring(message.second);
        }
        return text;
    }

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<ButtonSimToWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // The pointer is null until SetUp has stored it. Other messages must reach DefWindowProcW,
        // which creating and destroying the window depend on.
        if (self && message == self->m_buttonMessage) {
            self->m_received.emplace_back(wParam, lParam);
            return 1;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND m_window = nullptr;
    UINT m_buttonMessage = 0;
    std::vector<std::pair<WPARAM, LPARAM>> m_received;
};

TEST_F(ButtonSimToWindow, ReceivesTheMessagesOfEachCommand) {
    static const struct {
        const wchar_t* arguments;
        int exitCode;
        const wchar_t* received;
    } cases[] = {
        {L"press 1", buttonsim::kExitDone, L"1 1"},
        {L"release 5", buttonsim::kExitDone, L"5 0"},
        {L"tap 3", buttonsim::kExitDone, L"3 1; 3 0"},
        {L"hold 2 50", buttonsim::kExitDone, L"2 1; 2 0"},
        {L"post 4 7", buttonsim::kExitDone, L"4 7"},
        {L"script \"press 1; press 2; release 1; wait 10; tap 5; release 2\"", buttonsim::kExitDone,
         L"1 1; 2 1; 1 0; 5 1; 5 0; 2 0"},
        {L"long 4 20", buttonsim::kExitDone, L"4 1; 4 0"},
        {L"double 2", buttonsim::kExitDone, L"2 1; 2 0; 2 1; 2 0"},
        {L"script \"double 1; long 3 10; tap 5\"", buttonsim::kExitDone, L"1 1; 1 0; 1 1; 1 0; 3 1; 3 0; 5 1; 5 0"},
        {L"double 6", buttonsim::kExitBadButton, L""},
        {L"long 1 2 3", buttonsim::kExitUsage, L""},
        {L"--raw press 0", buttonsim::kExitDone, L"0 1"},
        {L"--raw tap 6", buttonsim::kExitDone, L"6 1; 6 0"},
        {L"press 0", buttonsim::kExitBadButton, L""},
        {L"tap 6", buttonsim::kExitBadButton, L""},
        {L"script \"tap 1; tap 6\"", buttonsim::kExitBadButton, L""},
        {L"press", buttonsim::kExitUsage, L""},
        {L"squeeze 1", buttonsim::kExitUsage, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "arguments " << std::string(c.arguments, c.arguments + wcslen(c.arguments)));
        const testsupport::ProgramRun run = RunAndCollect(c.arguments);
        EXPECT_EQ(run.exitCode, static_cast<DWORD>(c.exitCode)) << run.output;
        EXPECT_EQ(Received(), c.received);
    }
}

TEST_F(ButtonSimToWindow, SaysWhatItPosted) {
    const testsupport::ProgramRun run = RunAndCollect(L"tap 4");
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, "button 4 pressed\nbutton 4 released\n");
    EXPECT_EQ(RunAndCollect(L"--quiet tap 4").output, "");
}

TEST_F(ButtonSimToWindow, HoldReleasesAfterTheTimeAndStampsEachPost) {
    testsupport::TempDir temp;
    // The space in the name makes the quotes around the --stamp argument necessary.
    const std::wstring stamps = temp.File(L"post stamps.txt");
    const long long before = CounterNow();
    const testsupport::ProgramRun run = RunAndCollect(L"--quiet --stamp \"" + stamps + L"\" hold 3 200");
    const long long after = CounterNow();
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(Received(), L"3 1; 3 0");

    const std::vector<unsigned char> bytes = testsupport::ReadFileBytes(stamps);
    long long pressed = 0, released = 0;
    // The count reaches 2 only if button 3 and value 1 follow the first stamp, because sscanf
    // stops at the first mismatch.
    ASSERT_EQ(sscanf(std::string(bytes.begin(), bytes.end()).c_str(), "%lld\t3\t1\n%lld\t3\t0\n", &pressed, &released),
              2)
        << std::string(bytes.begin(), bytes.end());
    // The same counter as this process's: both stamps fall within the run.
    EXPECT_LT(before, pressed);
    EXPECT_LT(pressed, released);
    EXPECT_LT(released, after);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // The stamps are counter ticks. At 10000000 ticks a second, 200 ms are 10000000 * 200 / 1000 =
    // 2000000 ticks. There is no matching upper limit, as a busy machine may release later.
    EXPECT_GE(released - pressed, frequency.QuadPart * 200 / 1000) << "the release came before the hold time";
}

// The stamps of a press and its release: the counter values ButtonSim wrote for button `button`.
bool ReadPressAndRelease(const std::wstring& stamps, int button, long long* pressed, long long* released) {
    const std::vector<unsigned char> bytes = testsupport::ReadFileBytes(stamps);
    const std::string text(bytes.begin(), bytes.end());
    int pressButton = 0, releaseButton = 0;
    return sscanf(text.c_str(), "%lld\t%d\t1\n%lld\t%d\t0\n", pressed, &pressButton, released, &releaseButton) == 4 &&
           pressButton == button && releaseButton == button;
}

// "long N" without a time holds past the LongPressTime stored in the agent's settings key: with 3000 ms
// stored, at least 3200 ms (the default would give 800); a time given is held as given.
TEST_F(ButtonSimToWindow, ALongPressHoldsPastTheStoredLongPressTime) {
    StoredLongPressTime stored;
    stored.SetNumber(3000);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    testsupport::TempDir temp;
    const std::wstring stamps = temp.File(L"long stamps.txt");
    const testsupport::ProgramRun run = RunAndCollect(L"--quiet --stamp \"" + stamps + L"\" long 3");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(Received(), L"3 1; 3 0");
    long long pressed = 0, released = 0;
    ASSERT_TRUE(ReadPressAndRelease(stamps, 3, &pressed, &released));
    EXPECT_GE(released - pressed, frequency.QuadPart * 3200 / 1000) << "the release came before LongPressTime + 200";

    const std::wstring given = temp.File(L"given stamps.txt");
    ASSERT_EQ(RunAndCollect(L"--quiet --stamp \"" + given + L"\" long 2 150").exitCode, 0u);
    ASSERT_TRUE(ReadPressAndRelease(given, 2, &pressed, &released));
    EXPECT_GE(released - pressed, frequency.QuadPart * 150 / 1000) << "the release came before the time given";
}

// The simulator's LongPressTime is the agent's: the stored value where the agent takes it, else 600.
TEST(ButtonSimLongPressTime, ReadsTheSettingsKeyAsTheAgentDoes) {
    StoredLongPressTime stored;
    EXPECT_EQ(buttonsim::SystemHost().LongPressTime(), kDefaultLongPressMs) << "no value";
    const auto bytesOf = [](const auto& value) {
        const BYTE* first = reinterpret_cast<const BYTE*>(&value);
        return std::vector<BYTE>(first, first + sizeof value);
    };
    const wchar_t text[] = L"900";
    const struct {
        const char* what;
        DWORD type;
        std::vector<BYTE> data;
        DWORD expected;
    } cases[] = {
        {"150", REG_DWORD, bytesOf(DWORD{150}), 150},
        {"3000", REG_DWORD, bytesOf(DWORD{3000}), 3000},
        {"1234", REG_DWORD, bytesOf(DWORD{1234}), 1234},
        {"149: below the range", REG_DWORD, bytesOf(DWORD{149}), kDefaultLongPressMs},
        {"3001: above the range", REG_DWORD, bytesOf(DWORD{3001}), kDefaultLongPressMs},
        {"0", REG_DWORD, bytesOf(DWORD{0}), kDefaultLongPressMs},
        {"2^32 - 1", REG_DWORD, bytesOf(DWORD{0xFFFFFFFFu}), kDefaultLongPressMs},
        {"900 in the low 16 bits, more above", REG_DWORD, bytesOf(DWORD{0x10000u + 900}), kDefaultLongPressMs},
        {"a text", REG_SZ, bytesOf(text), kDefaultLongPressMs},
        {"a QWORD", REG_QWORD, bytesOf(0ull + 900), kDefaultLongPressMs},
        {"four bytes of REG_BINARY", REG_BINARY, bytesOf(DWORD{900}), kDefaultLongPressMs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stored.Set(c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
        EXPECT_EQ(buttonsim::SystemHost().LongPressTime(), c.expected);
    }
}

TEST_F(ButtonSimToWindow, FindsTheWindowByItsClassWhateverItsTitle) {
    // SetUp made the title equal to the class name, so a search by title would succeed unless the
    // title is changed here.
    SetWindowTextW(m_window, L"another title");
    EXPECT_EQ(RunAndCollect(L"press 2").exitCode, 0u);
    EXPECT_EQ(Received(), L"2 1");
}

TEST(ButtonSimProcess, WithoutAnAgentWindowEndsWithTwo) {
    // Checked before the run, because with a window present the program would have somewhere to
    // post and the expected exit code would not come.
    ASSERT_EQ(FindWindowW(buttonsim::kAgentWindowClass, nullptr), nullptr) << "an agent window is there";
    const testsupport::ProgramRun run = testsupport::RunButtonSim(L"tap 1");
    EXPECT_EQ(run.exitCode, static_cast<DWORD>(buttonsim::kExitNoWindow));
    EXPECT_NE(run.output.find("no agent window"), std::string::npos) << run.output;
}

TEST(ButtonSimProcess, WithoutArgumentsPrintsTheUsage) {
    const testsupport::ProgramRun run = testsupport::RunButtonSim(L"");
    EXPECT_EQ(run.exitCode, static_cast<DWORD>(buttonsim::kExitUsage));
    EXPECT_NE(run.output.find("Usage: ButtonSim"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Exit codes:"), std::string::npos) << run.output;
    // The same usage text, but asked for: the exit code is 0 here and kExitUsage above.
    const testsupport::ProgramRun help = testsupport::RunButtonSim(L"--help");
    EXPECT_EQ(help.exitCode, 0u);
    EXPECT_NE(help.output.find("Usage: ButtonSim"), std::string::npos) << help.output;
}

}  // namespace
