#pragma once

// ButtonSim: posts the touch-panel driver's button messages to the running agent, for a machine without
// the buttons and for tests. The logic lives here (buttonsim_core); Main.cpp only forwards.
//
//   ButtonSim [--raw] [--quiet] [--stamp FILE] COMMAND
#include <windows.h>

#include <string>
#include <vector>

namespace buttonsim {

// Fixed by the agent and the driver.
inline constexpr wchar_t kAgentWindowClass[] = L"NVSENTREL055E5F32E1C649A70820940AC";
inline constexpr wchar_t kButtonMessageName[] = L"WMTPADBUTTON477828A80F174cbeA115CAA50FC4C2C7";
inline constexpr LPARAM kPress = 1;
inline constexpr LPARAM kRelease = 0;
inline constexpr unsigned long kFirstButton = 1;
inline constexpr unsigned long kLastButton = 5;
// Longest wait a command may ask for, in milliseconds (ten minutes).
inline constexpr unsigned long kLongestWaitMs = 600000;
// "long N" without a time holds the button this much longer than the agent's LongPressTime, so that the
// agent's timer has surely fired before the release.
inline constexpr DWORD kLongPressMarginMs = 200;
// The gaps of "double N" (down, up, down, up): well inside the shortest DoublePressTime the agent takes
// (150 ms), and each press far shorter than the shortest LongPressTime.
inline constexpr DWORD kDoublePressGapMs = 50;

// Exit codes of ButtonSim.exe.
enum ExitCode : int {
    kExitDone = 0,           // every message was posted
    kExitUsage = 1,          // the command line is not understood (the usage text is printed)
    kExitNoWindow = 2,       // no agent window: the agent does not run
    kExitBadButton = 3,      // a button number outside 1..5 without --raw
    kExitPostFailed = 4,     // PostMessageW failed (the window went away meanwhile); later steps are skipped
    kExitStampFailed = 5,    // the --stamp file cannot be opened or written
};

// One thing to do, after expanding tap, hold, long and double.
struct Action {
    // WaitPastLongPress: the agent's LongPressTime (read when the run starts) plus kLongPressMarginMs.
    enum Kind { Post, Wait, WaitPastLongPress } kind = Post;
    WPARAM button = 0;    // Post: wParam
    LPARAM state = 0;     // Post: lParam
    DWORD milliseconds = 0;  // Wait
};

struct Options {
    bool raw = false;      // button numbers outside 1..5 are sent as they are
    bool quiet = false;    // no line per posted message
    std::wstring stampFile;  // empty: no stamps
};

struct ParseResult {
    int exitCode = kExitDone;  // kExitDone, kExitUsage or kExitBadButton
    std::wstring error;        // why, for the user; empty when parsed
    bool help = false;         // --help: print the usage text and end with kExitDone
    Options options;
    std::vector<Action> actions;
};

// Parses the arguments after the program name, one per element (as wmain gets them).
ParseResult ParseArguments(const std::vector<std::wstring>& arguments);

// "post 1 1; wait 500; post 1 0": the actions in a form that tests compare with a table (a
// WaitPastLongPress reads "wait LongPressTime+200").
std::wstring DescribeActions(const std::vector<Action>& actions);

// The usage text, exit codes included.
std::wstring UsageText();

// What the simulator does to the world; tests give their own.
class Host {
public:
    virtual ~Host() = default;
    // Looks for the agent's window; false when there is none.
    virtual bool FindAgent() = 0;
    // Posts the button message to the window found; false (with the system's error code) on failure.
    virtual bool Post(WPARAM button, LPARAM state, DWORD* error) = 0;
    // Returns after at least `milliseconds`.
    virtual void Wait(DWORD milliseconds) = 0;
    // The QueryPerformanceCounter value now.
    virtual long long Stamp() = 0;
    // The LongPressTime the agent goes by: the settings key's value, or the default where the agent
    // would take it (missing, another type, outside 150 to 3000 ms). Asked once per run, and only by a
    // command that needs it.
    virtual DWORD LongPressTime() = 0;
    // Texts for the user: results to standard output, errors and the usage text after one to standard error.
    virtual void Print(const std::wstring& text) = 0;
    virtual void PrintError(const std::wstring& text) = 0;
};

// The real thing: FindWindowW(kAgentWindowClass, any title), PostMessageW of the registered message,
// waits measured with QueryPerformanceCounter, LongPressTime read from the user's settings key as the
// agent reads it (ReadGestureTimings), console output.
class SystemHost : public Host {
public:
    bool FindAgent() override;
    bool Post(WPARAM button, LPARAM state, DWORD* error) override;
    void Wait(DWORD milliseconds) override;
    long long Stamp() override;
    DWORD LongPressTime() override;
    void Print(const std::wstring& text) override;
    void PrintError(const std::wstring& text) override;

private:
    HWND m_window = nullptr;
    UINT m_message = 0;
};

// The whole program on parsed arguments. Returns the exit code. With a stamp file, appends one line per
// posted message: the QueryPerformanceCounter value taken just before PostMessageW, wParam and lParam,
// separated by tabs.
int Run(const std::vector<std::wstring>& arguments, Host& host);

}  // namespace buttonsim
