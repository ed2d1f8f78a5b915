/*
 * Turns a command line into a list of button messages and pauses, then plays that list to the
 * agent's window. ParseArguments reads the options first and lets a Parser expand the command or
 * script steps into Action entries. Run receives the finished list, and not until parsing has
 * succeeded does it look for the agent, open the stamp file and walk the actions in order. What
 * touches the agent, the clock, the registry or the console goes through the Host interface, so
 * the same Run can be driven by a test's own host; the stamp file is the exception and is written
 * directly.
 */
#include "ButtonSim.h"

#include <string>

#include "ButtonRecords.h"
#include "CcHandles.h"
#include "Gestures.h"

namespace buttonsim {

namespace {

// Other Unicode spaces, such as a no-break space, count as part of a word, so a number next to one
// is refused.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Blanks at either end or in a row never yield empty words: "  press  1 " gives "press" and "1",
// and a text of blanks alone gives an empty list.
std::vector<std::wstring> SplitWords(const std::wstring& text) {
    std::vector<std::wstring> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at])) {
            ++at;
        }
        size_t end = at;
        while (end < text.size() && !IsBlank(text[end])) {
            ++end;
        }
        // After trailing blanks both indexes stand at the end of the text, and there is no word to
        // store.
        if (end > at) {
            words.push_back(text.substr(at, end - at));
        }
        at = end;
    }
    return words;
}

// Decimal digits only, no sign, no blanks; false when empty, not a number or above `largest`.
bool ParseUnsigned(const std::wstring& text, unsigned long long largest, unsigned long long* value) {
    if (text.empty()) {
        return false;
    }
    unsigned long long result = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            return false;
        }
        const unsigned digit = static_cast<unsigned>(c - L'0');
        // Tests before multiplying, so the result can neither pass the limit nor wrap around. With
        // a limit of 600000, "600001" reaches 60000 with digit 1 left: (600000 - 1) / 10 is 59999,
        // so it is refused, while a last digit 0 gives 60000 and passes. The subtraction needs a
        // limit of at least 9.
        if (result > (largest - digit) / 10) {
            return false;
        }
        result = result * 10 + digit;
    }
    *value = result;
    return true;
}

// Expands steps into actions appended to the ParseResult it was given, and keeps the first error
// there as well. It holds a reference, so that result must outlive it, and the options must be
// filled in before the first step because Button reads the raw flag.
class Parser {
public:
    explicit Parser(ParseResult& result) : m_result(result) {}

    // One step from its words; false after noting the error.
    bool ParseStep(const std::vector<std::wstring>& words, bool inScript) {
        // The caller must pass at least one word; ParseArguments skips blank script steps and
        // reports a missing command before it gets here.
        const std::wstring& verb = words[0];
        WPARAM button = 0;
        if (verb == L"press" || verb == L"release" || verb == L"tap") {
            if (!Expect(words, 1) || !Button(words[1], &button)) {
                return false;
            }
            // "tap" passes both tests and so gives a press followed directly by a release; "press"
            // and "release" each pass one.
            if (verb != L"release") {
                Post(button, kPress);
            }
            if (verb != L"press") {
                Post(button, kRelease);
            }
            return true;
        }
        if (verb == L"hold") {
            DWORD milliseconds = 0;
            // The operands are checked from left to right and the first bad one ends the step, so
            // "hold 9 x" reports the button and not the time.
            if (!Expect(words, 2) || !Button(words[1], &button) || !Milliseconds(words[2], &milliseconds)) {
                return false;
            }
            Post(button, kPress);
            Wait(milliseconds);
            Post(button, kRelease);
            return true;
        }
        if (verb == L"long") {
            DWORD milliseconds = 0;
            // Three words mean that a time was given, as in "long 1 900"; with two, the third is
            // never looked at.
            if (!Expect(words, 1, 2) || !Button(words[1], &button) ||
                (words.size() == 3 && !Milliseconds(words[2], &milliseconds))) {
                return false;
            }
            Post(button, kPress);
            if (words.size() == 3) {
                Wait(milliseconds);
            } else {
                // The parser does not know the agent's LongPressTime, so it leaves a marker that
                // Run replaces with the real wait.
                WaitPastLongPress();
            }
            Post(button, kRelease);
            return true;
        }
        if (verb == L"double") {
            if (!Expect(words, 1) || !Button(words[1], &button)) {
                return false;
            }
            // "double 2" becomes press, wait 50, release, wait 50, press, wait 50, release. The
            // gap between the presses is added before the second press only, so nothing is waited
            // for after the last release.
            for (int press = 0; press < 2; ++press) {
                if (press > 0) {
                    Wait(kDoublePressGapMs);
                }
                Post(button, kPress);
                Wait(kDoublePressGapMs);
                Post(button, kRelease);
            }
            return true;
        }
        if (verb == L"post") {
            LPARAM state = 0;
            if (!Expect(words, 2) || !Button(words[1], &button) || !State(words[2], &state)) {
                return false;
            }
            Post(button, state);
            return true;
        }
        // A lone "wait" outside a script falls through to the unknown command error below.
        if (verb == L"wait" && inScript) {
            DWORD milliseconds = 0;
            if (!Expect(words, 1) || !Milliseconds(words[1], &milliseconds)) {
                return false;
            }
            Wait(milliseconds);
            return true;
        }
        return Fail(kExitUsage, L"unknown " + std::wstring(inScript ? L"script step" : L"command") + L" \"" +
                                    verb + L"\"");
    }

    // Keeps the first error only: kExitDone doubles as the mark for "no error yet", so a later
    // call changes nothing. It returns false in either case, which lets a check end with "return
    // Fail(...)".
    bool Fail(int exitCode, const std::wstring& error) {
        if (m_result.exitCode == kExitDone) {
            m_result.exitCode = exitCode;
            m_result.error = error;
        }
        return false;
    }

private:
    // From `fewest` to `most` numbers after the verb (`most` 0: exactly `fewest`).
    bool Expect(const std::vector<std::wstring>& words, size_t fewest, size_t most = 0) {
        // Raises the default 0 to the lower bound, so that one range test serves both the exact
        // and the ranged form.
        if (most < fewest) {
            most = fewest;
        }
        const size_t operands = words.size() - 1;
        if (operands >= fewest && operands <= most) {
            return true;
        }
        // Rebuilds the step with single spaces, so the message shows the words as they were
        // understood.
        std::wstring text;
        for (const std::wstring& word : words) {
            text += (text.empty() ? L"" : L" ") + word;
        }
        const std::wstring count =
            std::to_wstring(fewest) + (most > fewest ? L" or " + std::to_wstring(most) : std::wstring());
        return Fail(kExitUsage, L"\"" + words[0] + L"\" takes " + count + L" number" + (most == 1 ? L"" : L"s") +
                                    L": \"" + text + L"\"");
    }

    bool Button(const std::wstring& text, WPARAM* button) {
        unsigned long long value = 0;
        // Digits are tested apart from the range so that the exit codes differ: "x" or "-1" is a
        // usage error, while 4294967296 is a number, though too large, and ends as a bad button.
        bool digits = !text.empty() && text.find_first_not_of(L"0123456789") == std::wstring::npos;
        if (!digits) {
            return Fail(kExitUsage, L"\"" + text + L"\" is not a button number");
        }
        if (!ParseUnsigned(text, 0xFFFFFFFFull, &value)) {
            return Fail(kExitBadButton, L"button number " + text + L" is too large");
        }
        // The limit of 32 bits above holds even with --raw; only the range 1 to 5 is lifted.
        if (!m_result.options.raw && (value < kFirstButton || value > kLastButton)) {
            return Fail(kExitBadButton, L"button number " + text + L" is not 1 to 5 (--raw sends it anyway)");
        }
        *button = static_cast<WPARAM>(value);
        return true;
    }

    bool Milliseconds(const std::wstring& text, DWORD* milliseconds) {
        unsigned long long value = 0;
        // 0 is accepted and 600000 is the largest value; the message takes its limit from the same
        // constant as the check.
        if (!ParseUnsigned(text, kLongestWaitMs, &value)) {
            return Fail(kExitUsage, L"\"" + text + L"\" is not a time in milliseconds from 0 to " +
                                        std::to_wstring(kLongestWaitMs));
        }
        *milliseconds = static_cast<DWORD>(value);
        return true;
    }

    // lParam: a decimal number from -2147483648 to 2147483647.
    bool State(const std::wstring& text, LPARAM* state) {
        const bool negative = !text.empty() && text[0] == L'-';
        unsigned long long magnitude = 0;
        // The negative side reaches one further than the positive. For "-2147483648" the magnitude
        // 2147483648 is parsed without its sign and negated as a 64-bit number, where it fits. A
        // lone "-" leaves an empty text, which ParseUnsigned refuses.
        if (!ParseUnsigned(negative ? text.substr(1) : text, negative ? 2147483648ull : 2147483647ull, &magnitude)) {
            return Fail(kExitUsage, L"\"" + text + L"\" is not an lParam from -2147483648 to 2147483647");
        }
        *state = negative ? static_cast<LPARAM>(-static_cast<long long>(magnitude)) : static_cast<LPARAM>(magnitude);
        return true;
    }

    // Only queues the message; nothing is sent before Run walks the list.
    void Post(WPARAM button, LPARAM state) {
        Action action;
        action.kind = Action::Post;
        action.button = button;
        action.state = state;
        m_result.actions.push_back(action);
    }

    void Wait(DWORD milliseconds) {
        Action action;
        action.kind = Action::Wait;
        action.milliseconds = milliseconds;
        m_result.actions.push_back(action);
    }

    void WaitPastLongPress() {
        Action action;
        action.kind = Action::WaitPastLongPress;
        m_result.actions.push_back(action);
    }

    ParseResult& m_result;
};

// Any state other than kPress counts as a release, as the usage text says; an unusual one is shown
// too, so 7 reads "button 1 released (lParam 7)".
std::wstring DescribePost(WPARAM button, LPARAM state) {
    std::wstring text = L"button " + std::to_wstring(button);
    if (state == kPress) {
        return text + L" pressed";
    }
    if (state == kRelease) {
        return text + L" released";
    }
    return text + L" released (lParam " + std::to_wstring(state) + L")";
}

// The --stamp file, opened for appending only: each line goes down in one write, so starts that share a
// file keep their lines whole.
class StampFile {
public:
    bool Open(const std::wstring& path) {
        // A missing file is created and an existing one keeps its lines, so several runs can
        // collect their stamps in one file.
        m_file.Reset(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        return m_file.IsValid();
    }
    // Tells Run whether stamps were asked for, since a run without --stamp never calls Open.
    bool IsOpen() const { return m_file.IsValid(); }
    bool Append(long long stamp, WPARAM button, LPARAM state) {
        const std::string line = std::to_string(stamp) + "\t" + std::to_string(button) + "\t" +
                                 std::to_string(state) + "\n";
        DWORD written = 0;
        // A write that stores only part of the line counts as failed.
        return WriteFile(m_file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
               written == line.size();
    }

private:
    CcScopedHandle m_file;
};

std::wstring ErrorText(DWORD error) {
    return L"error " + std::to_wstring(error);
}

// To the console as UTF-16, to a file or pipe as UTF-8.
void WriteText(DWORD which, const std::wstring& text) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) {
        return;
    }
    DWORD mode = 0;
    DWORD written = 0;
    // The call succeeds for a console handle only, which is how a redirected output is told apart.
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    // The first call only measures. The length is passed explicitly, so no terminating zero is
    // counted or written to the output.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    if (bytes <= 0) {
        return;
    }
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], bytes, nullptr, nullptr);
    WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

}  // namespace

ParseResult ParseArguments(const std::vector<std::wstring>& arguments) {
    ParseResult result;
    Parser parser(result);
    size_t at = 0;
    // Options must come before the command: the loop stops at the first argument without a leading
    // "-". In "tap 1 --raw" the last word is therefore an operand, and Expect refuses the step.
    for (; at < arguments.size() && arguments[at].rfind(L"-", 0) == 0; ++at) {
        const std::wstring& option = arguments[at];
        if (option == L"--help" || option == L"-h") {
            result.help = true;
            return result;
        }
        if (option == L"--raw") {
            result.options.raw = true;
        } else if (option == L"--quiet") {
            result.options.quiet = true;
        } else if (option == L"--stamp") {
            // An empty name is refused because an empty stampFile stands for "no stamps" and the
            // option would be silently ignored.
            if (at + 1 >= arguments.size() || arguments[at + 1].empty()) {
                parser.Fail(kExitUsage, L"--stamp needs a file name");
                return result;
            }
            // Steps onto the file name, and the loop's own increment then moves past it. The name
            // is taken as it is, even when it begins with "-".
            result.options.stampFile = arguments[++at];
        } else {
            parser.Fail(kExitUsage, L"unknown option \"" + option + L"\"");
            return result;
        }
    }
    // "/?" has no leading "-", so the option loop leaves it; it is recognised only in the place of
    // the command.
    if (at < arguments.size() && arguments[at] == L"/?") {
        result.help = true;
        return result;
    }
    if (at >= arguments.size()) {
        parser.Fail(kExitUsage, L"no command given");
        return result;
    }
    if (arguments[at] == L"script") {
        // Exactly one argument may follow "script"; steps typed without quotes arrive as several
        // and are refused.
        if (at + 2 != arguments.size()) {
            parser.Fail(kExitUsage, L"\"script\" takes one argument: the steps in double quotes, separated by \";\"");
            return result;
        }
        const std::wstring& text = arguments[at + 1];
        size_t begin = 0;
        // The bound includes the end of the text. For "tap 3;" (six characters) the second pass
        // starts at 6, finds an empty step, and sets begin to 7, which ends the loop. An empty
        // script also gets its single pass.
        while (begin <= text.size()) {
            size_t end = text.find(L';', begin);
            if (end == std::wstring::npos) {
                end = text.size();
            }
            const std::vector<std::wstring> words = SplitWords(text.substr(begin, end - begin));
            // Blank steps (a trailing ";") are allowed.
            if (!words.empty() && !parser.ParseStep(words, true)) {
                break;
            }
            begin = end + 1;
        }
        // Reached with no error but no actions when the script holds only blanks and semicolons.
        if (result.exitCode == kExitDone && result.actions.empty()) {
            parser.Fail(kExitUsage, L"the script has no steps");
        }
    } else {
        // The shell has already split the words, so they are not split again: a quoted "tap 3" is
        // one word and an unknown command.
        const std::vector<std::wstring> words(arguments.begin() + static_cast<std::ptrdiff_t>(at), arguments.end());
        parser.ParseStep(words, false);
    }
    // Drops the steps parsed before an error, so a caller gets the whole list or none of it. "tap
    // 1; tap 9" leaves no actions, only the bad button.
    if (result.exitCode != kExitDone) {
        result.actions.clear();
    }
    return result;
}

// The symbolic wait keeps the text independent of the registry: "long 1" reads "post 1 1; wait
// LongPressTime+200; post 1 0".
std::wstring DescribeActions(const std::vector<Action>& actions) {
    std::wstring text;
    for (const Action& action : actions) {
        if (!text.empty()) {
            text += L"; ";
        }
        if (action.kind == Action::Post) {
            text += L"post " + std::to_wstring(action.button) + L" " + std::to_wstring(action.state);
        } else if (action.kind == Action::WaitPastLongPress) {
            text += L"wait LongPressTime+" + std::to_wstring(kLongPressMarginMs);
        } else {
            text += L"wait " + std::to_wstring(action.milliseconds);
        }
    }
    return text;
}

// The button range, the 200 ms margin and the 50 ms gap are typed out here, so they must be
// changed along with the constants in the header.
std::wstring UsageText() {
    return L"Usage: ButtonSim [--raw] [--quiet] [--stamp FILE] COMMAND\n"
           L"Posts the touch-panel button messages to the running button agent (SentrelBtnCtrlHideWindow.exe).\n"
           L"\n"
           L"Commands (N is the button number 1 to 5, MS a time in milliseconds):\n"
           L"  press N                 button N goes down\n"
           L"  release N               button N comes up\n"
           L"  tap N                   press and release at once\n"
           L"  hold N MS               press, wait MS, release\n"
           L"  long N [MS]             press, wait MS, release: a held-down press; without MS the wait is the\n"
           L"                          agent's LongPressTime (the settings key's value, 600 when it has none\n"
           L"                          it can use) plus 200\n"
           L"  double N                press, release, press, release, 50 ms apart: a press twice, well\n"
           L"                          inside the agent's DoublePressTime\n"
           L"  post N LPARAM           one message with that lParam (1 is a press, anything else a release)\n"
           L"  script \"STEP; STEP...\"  the steps in order; a step is one of the commands above or \"wait MS\"\n"
           L"\n"
           L"Options:\n"
           L"  --raw         send button numbers outside 1 to 5 as they are (0 to 4294967295)\n"
           L"  --quiet       print nothing when all went well\n"
           L"  --stamp FILE  append a line per message to FILE: the QueryPerformanceCounter value taken just\n"
           L"                before PostMessageW, wParam and lParam, separated by tabs\n"
           L"  --help        this text\n"
           L"\n"
           L"Exit codes:\n"
           L"  0  done: every message was posted\n"
           L"  1  the command line is not understood\n"
           L"  2  no agent window found: the agent is not running\n"
           L"  3  a button number outside 1 to 5 (without --raw)\n"
           L"  4  posting failed (the agent's window went away); the remaining steps were skipped\n"
           L"  5  the --stamp file cannot be written\n"
           L"\n"
           L"Examples: ButtonSim script \"press 1; wait 800; release 1; tap 3\"\n"
           L"          ButtonSim script \"long 1; wait 500; double 2\"\n";
}

// Must succeed before Post is called, as it fills in both the window and the message number.
// Windows gives the same number to every program that registers the same name, which is how the
// agent recognises the message. PostMessageW with a null window would post to the calling thread
// itself and report success, hence the check.
bool SystemHost::FindAgent() {
    m_window = FindWindowW(kAgentWindowClass, nullptr);
    m_message = RegisterWindowMessageW(kButtonMessageName);
    return m_window != nullptr && m_message != 0;
}

// Success means that the message was queued, not that the agent has handled it. The error is
// written on failure only.
bool SystemHost::Post(WPARAM button, LPARAM state, DWORD* error) {
    if (PostMessageW(m_window, m_message, button, state)) {
        return true;
    }
    *error = GetLastError();
    return false;
}

void SystemHost::Wait(DWORD milliseconds) {
    // Sleep may come back a little early on some systems: wait out whatever is left by the counter.
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    // Converts to counter ticks: at 10,000,000 ticks a second, 50 ms are 500,000 ticks.
    const long long end = now.QuadPart + static_cast<long long>(milliseconds) * frequency.QuadPart / 1000;
    for (;;) {
        QueryPerformanceCounter(&now);
        if (now.QuadPart >= end) {
            return;
        }
        // Rounds down, so a rest of under a millisecond becomes 0; sleeping 1 ms then avoids a
        // busy loop. The wait may run slightly over but never ends early.
        const long long left = (end - now.QuadPart) * 1000 / frequency.QuadPart;
        Sleep(static_cast<DWORD>(left > 0 ? left : 1));
    }
}

// Raw counter ticks, not milliseconds; a difference between two stamps must be divided by the
// counter's frequency to get seconds.
long long SystemHost::Stamp() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

DWORD SystemHost::LongPressTime() {
    // A key that cannot be opened reads as the agent reads it: every timing its default.
    CcRegKey key;
    RegOpenKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, KEY_QUERY_VALUE, key.Receive());
    return ReadGestureTimings(key.Get()).longPressMs;
}

void SystemHost::Print(const std::wstring& text) { WriteText(STD_OUTPUT_HANDLE, text); }

void SystemHost::PrintError(const std::wstring& text) { WriteText(STD_ERROR_HANDLE, text); }

int Run(const std::vector<std::wstring>& arguments, Host& host) {
    const ParseResult parsed = ParseArguments(arguments);
    if (parsed.help) {
        host.Print(UsageText());
        return kExitDone;
    }
    // Only a misunderstood command line brings the whole usage text; a bad button number gets its
    // one line of error.
    if (parsed.exitCode == kExitUsage) {
        host.PrintError(L"ButtonSim: " + parsed.error + L"\n\n" + UsageText());
        return parsed.exitCode;
    }
    if (parsed.exitCode != kExitDone) {
        host.PrintError(L"ButtonSim: " + parsed.error + L"\n");
        return parsed.exitCode;
    }
    // The agent is looked for before the stamp file is opened, so a run without an agent creates
    // no file.
    if (!host.FindAgent()) {
        host.PrintError(std::wstring(L"ButtonSim: no agent window (class ") + kAgentWindowClass +
                        L") found: is SentrelBtnCtrlHideWindow.exe running?\n");
        return kExitNoWindow;
    }
    StampFile stamps;
    // Opened before the first message, so that a file that cannot be opened ends the run with
    // nothing posted.
    if (!parsed.options.stampFile.empty() && !stamps.Open(parsed.options.stampFile)) {
        host.PrintError(L"ButtonSim: cannot open the stamp file \"" + parsed.options.stampFile + L"\", " +
                        ErrorText(GetLastError()) + L"\n");
        return kExitStampFailed;
    }
    // Read before the first post, so that no hold is lengthened by the registry.
    DWORD pastLongPress = 0;
    // One reading serves every "long" step of the run, and a run without such a step does not ask
    // the host at all.
    for (const Action& action : parsed.actions) {
        if (action.kind == Action::WaitPastLongPress) {
            pastLongPress = host.LongPressTime() + kLongPressMarginMs;
            break;
        }
    }
    for (const Action& action : parsed.actions) {
        if (action.kind == Action::Wait) {
            host.Wait(action.milliseconds);
            continue;
        }
        if (action.kind == Action::WaitPastLongPress) {
            host.Wait(pastLongPress);
            continue;
        }
        // Taken before posting, so the stamp cannot be later than the agent's reaction. It is
        // written only once the post has succeeded; a failed message leaves no line.
        const long long stamp = host.Stamp();
        DWORD error = 0;
        if (!host.Post(action.button, action.state, &error)) {
            host.PrintError(L"ButtonSim: cannot post \"" + DescribePost(action.button, action.state) +
                            L"\" to the agent, " + ErrorText(error) + L"\n");
            return kExitPostFailed;
        }
        if (stamps.IsOpen() && !stamps.Append(stamp, action.button, action.state)) {
            host.PrintError(L"ButtonSim: cannot write the stamp file \"" + parsed.options.stampFile + L"\", " +
                            ErrorText(GetLastError()) + L"\n");
            return kExitStampFailed;
        }
        // Writing the stamp and printing come before the next wait begins, so they can lengthen a
        // hold but never shorten it.
        if (!parsed.options.quiet) {
            host.Print(DescribePost(action.button, action.state) + L"\n");
        }
    }
    return kExitDone;
}

}  // namespace buttonsim
