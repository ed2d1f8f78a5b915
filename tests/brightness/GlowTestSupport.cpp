/*
 * Puts the simulated drivers, the registry and a folder of files into a chosen state, runs a
 * program against them and collects what it did. A test makes these objects before it starts the
 * program and keeps them until the program has ended. The driver state lives outside the test:
 * BacklightSim resets it when destroyed, while PanelSim just closes its handle and leaves the last
 * state standing. The two registry classes delete their keys when they go. A fatal assertion in a
 * helper here ends that helper alone; the calling test runs on with the failure recorded.
 */
#include "GlowTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>

namespace glowtest {

std::wstring SimPath(const std::wstring& relative) {
    // Tests live in <build>\tests, the stand-ins in <build>\sim.
    return testsupport::ModuleDirectory() + L"..\\sim\\" + relative;
}

namespace {

// Sharing for reading and writing lets the program under test open the device while this handle is
// open. The check is EXPECT because ASSERT cannot be used in a function that returns a value;
// after a failure the caller stores INVALID_HANDLE_VALUE, which the destructors test for.
HANDLE OpenSharedDevice(const wchar_t* path, const char* what) {
    HANDLE device = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(device, INVALID_HANDLE_VALUE) << what << " is not running (the harness starts it), error "
                                            << GetLastError();
    return device;
}

// A null `in` or `out` is sent with size 0, so one template serves both directions: Set passes no
// output, Get no input. After a refused request the caller continues, and Get then returns the
// zeroed state it began with.
template <typename State>
void Exchange(HANDLE device, DWORD code, State* in, State* out) {
    DWORD returned = 0;
    ASSERT_TRUE(DeviceIoControl(device, code, in, in ? sizeof *in : 0, out, out ? sizeof *out : 0, &returned, nullptr))
        << "the stand-in refused its control request, error " << GetLastError();
}

}  // namespace

PanelSim::PanelSim() : m_device(OpenSharedDevice(SIM_PANEL_DEVICE_PATH, "the simulated panel driver")) {}

PanelSim::~PanelSim() {
    if (m_device != INVALID_HANDLE_VALUE) {
        CloseHandle(m_device);
    }
}

void PanelSim::Set(const std::vector<unsigned char>& levels, unsigned char acLevel, unsigned char dcLevel,
                   unsigned char policy, unsigned long failMask) const {
    // Must come before the copy, which writes into an array of fixed size inside the state. An
    // empty list passes and gives a panel without levels.
    ASSERT_LE(levels.size(), static_cast<size_t>(SIM_PANEL_MAX_LEVELS));
    SIM_PANEL_STATE state = {};
    state.levelCount = static_cast<unsigned long>(levels.size());
    std::copy(levels.begin(), levels.end(), state.levels);
    state.acLevel = acLevel;
    state.dcLevel = dcLevel;
    state.policy = policy;
    state.failMask = failMask;
    Exchange<SIM_PANEL_STATE>(m_device, IOCTL_SIM_PANEL_SET_STATE, &state, nullptr);
}

SIM_PANEL_STATE PanelSim::Get() const {
    SIM_PANEL_STATE state = {};
    Exchange<SIM_PANEL_STATE>(m_device, IOCTL_SIM_PANEL_GET_STATE, nullptr, &state);
    return state;
}

BacklightSim::BacklightSim()
    : m_device(OpenSharedDevice(SIM_BACKLIGHT_CONTROL_PATH, "the simulated backlight driver")) {}

BacklightSim::~BacklightSim() {
    if (m_device != INVALID_HANDLE_VALUE) {
        // Every test leaves the backlight found again, as the harness started it.
        SIM_BACKLIGHT_STATE state = {};
        state.present = 1;
        state.levelCount = 8;
        state.currentLevel = 3;
        state.capabilities = 1;
        DWORD returned = 0;
        // Called directly instead of through Exchange, so a refused reset adds no failure to a
        // test that is already over.
        DeviceIoControl(m_device, IOCTL_SIM_BACKLIGHT_SET_STATE, &state, sizeof state, nullptr, 0, &returned, nullptr);
        CloseHandle(m_device);
    }
}

void BacklightSim::Set(bool present, unsigned long levelCount, unsigned long currentLevel, unsigned long capabilities,
                       unsigned long failMask) const {
    SIM_BACKLIGHT_STATE state = {};
    state.present = present ? 1 : 0;
    state.levelCount = levelCount;
    state.currentLevel = currentLevel;
    state.capabilities = capabilities;
    state.failMask = failMask;
    Exchange<SIM_BACKLIGHT_STATE>(m_device, IOCTL_SIM_BACKLIGHT_SET_STATE, &state, nullptr);
    // `present` was reduced to 0 or 1 above, so the two values can be compared exactly. This also
    // runs when Exchange has already failed.
    ASSERT_EQ(Get().present, state.present) << "the device interface did not follow";
}

SIM_BACKLIGHT_STATE BacklightSim::Get() const {
    SIM_BACKLIGHT_STATE state = {};
    Exchange<SIM_BACKLIGHT_STATE>(m_device, IOCTL_SIM_BACKLIGHT_GET_STATE, nullptr, &state);
    return state;
}

namespace {
constexpr wchar_t kUtilityKeyPath[] = L"SOFTWARE\\Norvane\\NVK02E3";
}

// Removing the key here as well as in the destructor keeps values left by an interrupted run out
// of the test.
UtilityKey::UtilityKey() { Remove(); }

UtilityKey::~UtilityKey() { Remove(); }

void UtilityKey::Remove() {
    // Both results are ignored, because the key is often absent already, as when a test never
    // called SetString.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kUtilityKeyPath);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUtilityKeyPath);
}

// Opens the key if it exists and creates it otherwise, so several calls gather their values in one
// key.
void UtilityKey::SetString(const wchar_t* name, const std::wstring& value) const {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kUtilityKeyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The registry counts bytes and wants the terminator included: "Utility.dll" is 11 characters,
    // so (11 + 1) * 2 = 24 bytes.
    const LONG result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    // Closed before the result is asserted, since a failing ASSERT returns at once and would leak
    // the handle.
    RegCloseKey(key);
    ASSERT_EQ(result, ERROR_SUCCESS);
}

// `programFile` is a bare file name, so the setting covers programs of that name in whatever
// folder they lie. Wine looks it up when a process starts, so the object must exist before the
// program is run.
ProgramWindowsVersion::ProgramWindowsVersion(const std::wstring& programFile, const wchar_t* version)
    : m_subKey(L"Software\\Wine\\AppDefaults\\" + programFile) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, m_subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                             static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Deletes the program's whole key, including settings that something else may have stored there.
ProgramWindowsVersion::~ProgramWindowsVersion() {
    RegDeleteTreeW(HKEY_CURRENT_USER, m_subKey.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, m_subKey.c_str());
}

// The name is appended to the full library name: "Utility.dll" gets "Utility.dll.ini". Numbers are
// written in decimal, so the default version 0x311 appears as 785.
void WriteUtilityAnswers(const std::wstring& library, const UtilityAnswers& answers) {
    testsupport::WriteUtf16File(
        library + L".ini",
        testsupport::Format(L"[Answers]\r\nVersion=%lu\r\nVersionResult=%d\r\nLedInfo=%lu\r\nLedResult=%d\r\n",
                            static_cast<unsigned long>(answers.version), answers.versionResult,
                            static_cast<unsigned long>(answers.ledInfo), answers.ledResult));
}

// A line counts once its '\n' is read, so text after the last '\n' is dropped: "a\nb" yields just
// "a". A '\r' would stay in the line.
std::vector<std::string> ReadLogLines(const std::wstring& path) {
    const std::vector<unsigned char> bytes = testsupport::ReadFileBytes(path);
    std::vector<std::string> lines;
    std::string line;
    for (unsigned char c : bytes) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    return lines;
}

// Tool() can be used here because m_temp is constructed before this body runs.
ToolFolder::ToolFolder() { testsupport::CopyFileOrFail(testsupport::SuiteBinPath(L"GlowAdjust.exe"), Tool()); }

void ToolFolder::WriteLanguageFile(const std::wstring& interfaceLines) const {
    testsupport::WriteUtf16File(m_temp.File(L"Language.ini"), L"[Folder]\r\nDefault=Test\r\n");
    m_temp.MakeDir(L"Test");
    testsupport::WriteUtf16File(m_temp.File(L"Test\\ShortcutButton.ini"), L"[NVWSGUI]\r\n" + interfaceLines);
}

void ToolFolder::Add(const std::wstring& from, const std::wstring& name) const {
    testsupport::CopyFileOrFail(from, m_temp.File(name));
}

namespace {

// The message box text control's identifier, the same on Windows and Wine.
constexpr int kMessageBoxTextId = 0xFFFF;

// EnumChildWindows calls this for the box's children until it returns FALSE, so the first icon
// control wins. The static control's type is a number in the low style bits, not a set of flags,
// hence the mask before comparing.
BOOL CALLBACK FindIcon(HWND child, LPARAM data) {
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    if (_wcsicmp(className, L"Static") == 0 && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        *reinterpret_cast<HICON*>(data) = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        return FALSE;
    }
    return TRUE;
}

// Must run while the box is still open. A box without the text control gives an empty text.
ShownBox ReadBox(HWND box) {
    ShownBox shown;
    shown.caption = testsupport::WindowTextOf(box);
    HWND text = GetDlgItem(box, kMessageBoxTextId);
    shown.text = text ? testsupport::WindowTextOf(text) : std::wstring();
    HICON icon = nullptr;
    EnumChildWindows(box, FindIcon, reinterpret_cast<LPARAM>(&icon));
    // Which icon it is cannot be told from here: Wine gives each process its own handle of a system
    // icon, and another process's icon handle cannot be read.
    shown.icon = icon != nullptr;
    shown.okOnly = GetDlgItem(box, IDOK) && !GetDlgItem(box, IDCANCEL) && !GetDlgItem(box, IDYES) &&
                   !GetDlgItem(box, IDNO);
    return shown;
}

}  // namespace

WatchedRun RunWatchingBoxes(const std::wstring& program, const std::wstring& arguments,
                            const std::wstring& currentDirectory, DWORD timeoutMs) {
    WatchedRun run;
    // The quotes keep a program path with spaces together as the first argument.
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty()) {
        commandLine += L" " + arguments;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!testsupport::CreateTestProcess(program.c_str(), commandLine, FALSE, 0, startup, process,
                                              currentDirectory.empty() ? nullptr : currentDirectory.c_str())) {
        // The caller gets the defaults: not finished, exit code 0 and no boxes.
        ADD_FAILURE() << "cannot start the program, error " << GetLastError();
        return run;
    }
    // The last box answered. A box may still be visible in the next round, 20 ms later, and must
    // not be recorded twice.
    HWND handled = nullptr;
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    // Each round waits on the process itself; between rounds it looks for a box that blocks it.
    while (!(run.finished = WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) && GetTickCount64() < deadline) {
        const HWND box = testsupport::FindVisibleDialog(process.dwProcessId);
        if (box && box != handled) {
            handled = box;
            run.boxes.push_back(ReadBox(box));
            // Posted, not sent, so this loop does not wait for the other process to handle the
            // click and can still reach its deadline.
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    }
    if (!run.finished) {
        // Waiting after the kill lets the exit code become 1; read too early, it would be
        // STILL_ACTIVE. `finished` stays false, which tells a timeout from a program that itself
        // returned 1.
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

}  // namespace glowtest
