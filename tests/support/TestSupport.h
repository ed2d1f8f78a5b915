#pragma once

#include <windows.h>

#include <cwchar>
#include <map>
#include <string>
#include <vector>

// Small tools for the suite's tests. They run under Wine in the build's private prefix; nothing here
// touches anything outside the build tree, a temporary folder or the tests' own registry keys.
namespace testsupport {

// Folder of the running test program, with a trailing backslash.
std::wstring ModuleDirectory();

// Path of a file in the build's program folder (programs and language files, as installed).
std::wstring SuiteBinPath(const std::wstring& relative);

// Path of a test double built beside the tests (tests/doubles).
std::wstring TestDoublePath(const std::wstring& fileName);

// Path of a stand-in built under <build>\sim (e.g. L"buttonsim\\ButtonSim.exe").
std::wstring SimPath(const std::wstring& relative);

// A fresh folder under %TEMP%, removed with its contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Full path without a trailing backslash.
    const std::wstring& Path() const { return m_path; }
    // Path + "\" + relative.
    std::wstring File(const std::wstring& relative) const;
    // Creates a sub-folder (and its parents) and returns its full path.
    std::wstring MakeDir(const std::wstring& relative) const;

private:
    std::wstring m_path;
};

// Writes text as UTF-16 LE with a byte-order mark, the encoding in which the suite ships INI files.
void WriteUtf16File(const std::wstring& path, const std::wstring& text);
// Reads a whole file as bytes; empty when it cannot be read.
std::vector<unsigned char> ReadFileBytes(const std::wstring& path);
bool FileExists(const std::wstring& path);
void CopyFileOrFail(const std::wstring& from, const std::wstring& to);

// A registry key of its own under HKEY_CURRENT_USER\Software\SentrelTests, deleted with its values
// when the object goes. Tests give its sub-key path to the code under test.
class TestRegistryKey {
public:
    TestRegistryKey();
    ~TestRegistryKey();
    TestRegistryKey(const TestRegistryKey&) = delete;
    TestRegistryKey& operator=(const TestRegistryKey&) = delete;

    // Path below HKEY_CURRENT_USER.
    const std::wstring& SubKey() const { return m_subKey; }

    void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD bytes) const;
    void SetDword(const wchar_t* name, DWORD value) const;
    void SetString(const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ) const;

    struct Value {
        bool exists = false;
        DWORD type = REG_NONE;
        std::vector<unsigned char> data;
        DWORD AsDword() const;
        std::wstring AsString() const;  // up to the first 0
        bool operator==(const Value& other) const {
            return exists == other.exists && type == other.type && data == other.data;
        }
    };
    Value Get(const wchar_t* name) const;

    // Lets everyone read the key but nobody write it (the owner may still change that); the key must
    // exist. AllowWrites takes it back, as the destructor does before deleting the key.
    void DenyWrites() const;
    void AllowWrites() const;

private:
    std::wstring m_subKey;
};

// Writes a number or a text to a key below HKEY_CURRENT_USER, made when missing (a test's own key or
// one below it, deleted with it); fails the test when it cannot.
void SetKeyDword(const std::wstring& subKey, const wchar_t* name, DWORD value);
void SetKeyString(const std::wstring& subKey, const wchar_t* name, const std::wstring& text);

// Every value of a key below HKEY_CURRENT_USER, as stored (any size): name -> value. Empty when the key
// cannot be opened.
std::map<std::wstring, TestRegistryKey::Value> ReadAllValues(const std::wstring& subKey);

// Records the key strokes that any process injects while it exists, through a low-level keyboard hook
// on the creating thread, and swallows them so that they reach no window. One recorder at a time.
class KeyRecorder {
public:
    struct Event {
        DWORD virtualKey;
        DWORD flags;  // LLKHF_* as the hook saw them
        bool IsUp() const { return (flags & LLKHF_UP) != 0; }
        bool IsExtended() const { return (flags & LLKHF_EXTENDED) != 0; }
    };

    // The key-up that the real agent injects before each start and each show (agent/ForegroundGrant.cpp),
    // a virtual key the system leaves unassigned. A recorder ignores it unless told to record it: an agent
    // that a test of another resource lock runs may start something at any time.
    static constexpr DWORD kForegroundGrantKey = 0xE8;
    enum class Grants { Ignored, Recorded };

    explicit KeyRecorder(Grants grants = Grants::Ignored);
    ~KeyRecorder();
    KeyRecorder(const KeyRecorder&) = delete;
    KeyRecorder& operator=(const KeyRecorder&) = delete;

    // Sends a marker key and pumps messages until it comes back: every key injected before it has then
    // been recorded. False when the marker did not arrive in time.
    bool Flush();
    const std::vector<Event>& Events() const { return m_events; }
    void Clear() { m_events.clear(); }

private:
    static LRESULT CALLBACK HookProc(int code, WPARAM message, LPARAM data);

    HHOOK m_hook = nullptr;
    Grants m_grants;
    std::vector<Event> m_events;
    bool m_markerSeen = false;
};

// Pumps this thread's messages (hooks are called through them) for up to `milliseconds` or until
// `handle` is signalled. True when it was signalled.
bool PumpUntilSignalled(HANDLE handle, DWORD milliseconds);

// A window's whole text (GetWindowTextW, within this process) and its class name.
std::wstring WindowTextOf(HWND window);
std::wstring ClassNameOf(HWND window);

// A visible top-level dialog ("#32770": also a message box) of the process `processId`, or null.
HWND FindVisibleDialog(DWORD processId);

// The display scale of the processes started from now on in the prefix: "LogPixels" of
// HKCU "Control Panel\Desktop", which Wine reads once, at a process's start, before the HKLM value.
// `wine-harness start` puts it back at 96.
bool SetPrefixDpi(DWORD dpi);

struct ProgramRun {
    bool started = false;
    bool finished = false;      // the program and everything it started ended in time
    DWORD exitCode = 0;
    DWORD processesStarted = 0;  // the program itself and every process it started
    std::string output;          // RunProgramWithOutput: standard output and error together, as written
};

// Runs `program` with `arguments` in a job object, so that the processes it starts are counted and
// waited for too, pumping messages meanwhile.
// CreateProcessW for tests. Under Wine a new process now and then dies before it runs any code of its
// own (its loader failed; CreateProcessW then fails with ERROR_INTERNAL_ERROR after the child is gone):
// such a start is made again, at most twice, with a line on standard error. Nothing of the program ran,
// so nothing is done twice; every other failure is returned as it is.
BOOL CreateTestProcess(const wchar_t* program, std::wstring& commandLine, BOOL inheritHandles, DWORD flags,
                       STARTUPINFOW& startup, PROCESS_INFORMATION& process,
                       const wchar_t* currentDirectory = nullptr);

ProgramRun RunProgram(const std::wstring& program, const std::wstring& arguments, DWORD timeoutMs = 10000);
// The same, with the program's standard output and error going to one file that is read into `output`.
ProgramRun RunProgramWithOutput(const std::wstring& program, const std::wstring& arguments,
                                DWORD timeoutMs = 10000);

// Runs the button simulator <build>\sim\buttonsim\ButtonSim.exe with `arguments` ("tap 1", "--raw press 0",
// "script \"hold 2 600; tap 3\"") to its end, collecting its output. Its messages go to whichever window
// of the agent's class exists; the exit codes are buttonsim::ExitCode (sim/buttonsim/ButtonSim.h).
ProgramRun RunButtonSim(const std::wstring& arguments, DWORD timeoutMs = 10000);

// Starts a Linux program of the machine Wine runs on ("/usr/bin/xdotool click 1"): Wine runs a file
// that is not a Windows program as a Unix one, with the Wine process's environment (DISPLAY among it).
// Its end and exit code cannot be seen from here: callers wait for what it does. False when it could
// not be started.
bool StartUnixProgram(const std::wstring& commandLine);

// Moves the X pointer to (x, y) of the virtual screen with xdotool and waits, bounded, until Wine's cursor
// is there (nothing signals it: the cursor is sampled). False when it never gets there.
bool MovePointerTo(int x, int y);

// Formats a text like swprintf, for building names in tests. The format must be a literal of the test
// itself: an array, so a pointer to a text read from a file, the registry or a window does not compile.
// A result over 1023 characters comes back empty.
template <size_t N, typename... Args>
std::wstring Format(const wchar_t (&format)[N], Args... args) {
    wchar_t buffer[1024];
    const int written = swprintf(buffer, sizeof buffer / sizeof buffer[0], format, args...);
    return written < 0 || written >= static_cast<int>(sizeof buffer / sizeof buffer[0]) ? std::wstring()
                                                                                         : std::wstring(buffer);
}

}  // namespace testsupport
