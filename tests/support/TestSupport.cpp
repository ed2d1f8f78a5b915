/*
 * Gives tests isolated files, registry keys, key strokes and processes, and reports most setup
 * errors as test failures on the spot. Temporary folders and test keys are named by fresh GUIDs,
 * so parallel tests do not meet, and their destructors remove them. Waiting rests on
 * PumpUntilSignalled, which keeps dispatching messages: the keyboard hook is called through them,
 * and programs are awaited with it. Both program runners go through one job-object routine, which
 * in turn starts processes by CreateTestProcess. The one shared variable is the pointer to the
 * active key recorder, since a hook procedure gets no context argument.
 */
#include "TestSupport.h"

#include <cstdio>

#include <gtest/gtest.h>
#include <objbase.h>
#include <sddl.h>
#include <shellapi.h>

#include <cwchar>

namespace testsupport {

// Cuts the program's own path after its last backslash: C:\b\tests\x.exe gives C:\b\tests\. The
// callers append "..\" to it, so the result must keep that backslash.
std::wstring ModuleDirectory() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A path that does not fit is cut off and reported as length MAX_PATH, so that value counts as
    // failure too.
    if (length == 0 || length >= MAX_PATH) {
        ADD_FAILURE() << "GetModuleFileNameW failed";
        return L"";
    }
    std::wstring full(path, length);
    return full.substr(0, full.find_last_of(L'\\') + 1);
}

std::wstring SuiteBinPath(const std::wstring& relative) {
    // Tests live in <build>\tests, the programs and language files in <build>\bin.
    return ModuleDirectory() + L"..\\bin\\" + relative;
}

std::wstring TestDoublePath(const std::wstring& fileName) {
    // From <build>\tests and from <build>\bench alike.
    return ModuleDirectory() + L"..\\tests\\doubles\\" + fileName;
}

std::wstring SimPath(const std::wstring& relative) { return ModuleDirectory() + L"..\\sim\\" + relative; }

namespace {

// Makes a 36-character unique name, used for both temporary folders and registry keys.
std::wstring NewGuidText() {
    GUID guid;
    if (FAILED(CoCreateGuid(&guid))) {
        ADD_FAILURE() << "CoCreateGuid failed";
    }
    // The braced form has 38 characters and a NUL, 39 in all. Characters 1 to 36 are the GUID; 0
    // and 37 are the braces.
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return std::wstring(text + 1, text + 37);  // without the braces
}

// Deletes a folder through the shell, which does the recursion. The result is not checked: a file
// still held open leaves the folder behind without failing the test.
void RemoveTree(const std::wstring& path) {
    // SHFileOperation wants a list ending in two 0 characters.
    std::wstring from = path;
    // This is the first of the two 0 characters; c_str() supplies the second.
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // No progress, confirmation or error window may appear, as nobody would answer it and the test
    // would hang.
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
}

}  // namespace

// CreateDirectoryW makes one level, so %TEMP% itself must exist. Failures are non-fatal: the test
// goes on and its later file calls fail too.
TempDir::TempDir() {
    wchar_t temp[MAX_PATH];
    DWORD length = GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH) {
        ADD_FAILURE() << "GetTempPathW failed";
    }
    m_path = std::wstring(temp) + L"sentrel-test-" + NewGuidText();
    if (!CreateDirectoryW(m_path.c_str(), nullptr)) {
        ADD_FAILURE() << "cannot create the temporary folder";
    }
}

TempDir::~TempDir() { RemoveTree(m_path); }

std::wstring TempDir::File(const std::wstring& relative) const { return m_path + L"\\" + relative; }

// Creates each level in turn by cutting the full path at every backslash after m_path. For
// relative "a\b" the first round makes m_path\a; the second finds no further backslash, so substr
// takes the whole path and makes m_path\a\b, and the loop ends.
std::wstring TempDir::MakeDir(const std::wstring& relative) const {
    std::wstring full = File(relative);
    for (size_t pos = m_path.size() + 1; pos != std::wstring::npos;) {
        pos = full.find(L'\\', pos + 1);
        // The result is ignored because a parent may exist already; the check after the loop
        // decides whether the folder is there.
        CreateDirectoryW(full.substr(0, pos).c_str(), nullptr);
    }
    EXPECT_NE(GetFileAttributesW(full.c_str()), INVALID_FILE_ATTRIBUTES) << "cannot create a test folder";
    return full;
}

// Replaces a file that exists. The ASSERT macros return from this function, not from the test, so
// a caller that needs the file must check for a fatal failure itself.
void WriteUtf16File(const std::wstring& path, const std::wstring& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot create a test file";
    const wchar_t bom = 0xFEFF;
    DWORD written = 0;
    BOOL ok = WriteFile(file, &bom, sizeof bom, &written, nullptr) &&
              WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    // Closed before the assertion, which would return early and leak the handle.
    CloseHandle(file);
    ASSERT_TRUE(ok) << "cannot write a test file";
}

// A missing file and an empty one both give an empty vector; use FileExists to tell them apart.
std::vector<unsigned char> ReadFileBytes(const std::wstring& path) {
    std::vector<unsigned char> bytes;
    // Sharing everything lets a test read a file, such as a log, that another process still has
    // open for writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return bytes;
    }
    unsigned char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) {
        bytes.insert(bytes.end(), chunk, chunk + read);
    }
    CloseHandle(file);
    return bytes;
}

// A folder of that name counts as not existing.
bool FileExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// FALSE lets the copy overwrite a file already at the target.
void CopyFileOrFail(const std::wstring& from, const std::wstring& to) {
    ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE)) << "cannot copy a test file, error " << GetLastError();
}

namespace {
constexpr wchar_t kTestsRoot[] = L"Software\\SentrelTests";
}

// Only chooses the name. The key comes into being with the first SetRaw, SetKeyDword or
// SetKeyString, so code under test can also be given a key that does not exist.
TestRegistryKey::TestRegistryKey() : m_subKey(std::wstring(kTestsRoot) + L"\\" + NewGuidText()) {}

// Access is restored first because DenyWrites leaves no right to delete. No result is checked, so
// a key that was never created is no error here.
TestRegistryKey::~TestRegistryKey() {
    AllowWrites();
    RegDeleteTreeW(HKEY_CURRENT_USER, m_subKey.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, m_subKey.c_str());
}

// Creates the key when missing, then stores the bytes as given, so a test can also write values
// whose size or content does not suit their type. After DenyWrites the open for KEY_SET_VALUE is
// refused and the test fails.
void TestRegistryKey::SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD bytes) const {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, m_subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    LONG result = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), bytes);
    RegCloseKey(key);
    ASSERT_EQ(result, ERROR_SUCCESS);
}

void TestRegistryKey::SetDword(const wchar_t* name, DWORD value) const {
    SetRaw(name, REG_DWORD, &value, sizeof value);
}

void TestRegistryKey::SetString(const wchar_t* name, const std::wstring& text, DWORD type) const {
    // The size is in bytes and includes the NUL: "ab" is stored as 6 bytes.
    SetRaw(name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// Asks for the size first, then for the data. A missing key or value gives exists false rather
// than a test failure, so tests can check for absence.
TestRegistryKey::Value TestRegistryKey::Get(const wchar_t* name) const {
    Value value;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, m_subKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return value;
    }
    DWORD bytes = 0;
    if (RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &bytes) == ERROR_SUCCESS) {
        value.data.resize(bytes);
        value.exists = RegQueryValueExW(key, name, nullptr, &value.type, value.data.data(), &bytes) == ERROR_SUCCESS;
        value.data.resize(bytes);
    }
    RegCloseKey(key);
    return value;
}

namespace {

// Replaces the key's access list by the one in `sddl`. Opening with WRITE_DAC works even after
// DenyWrites, because the owner of a key keeps that right whatever the list says. A key that
// cannot be opened is passed over quietly, which the destructor relies on.
void SetKeyAccess(const std::wstring& subKey, const wchar_t* sddl) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS) {
        return;
    }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
        EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor), ERROR_SUCCESS);
        LocalFree(descriptor);
    }
    RegCloseKey(key);
}

}  // namespace

// D:P is an access list that inherits nothing from the parent key; its one entry allows (A) key
// read (KR) to everyone (WD). Writing is refused because nothing grants it.
void TestRegistryKey::DenyWrites() const { SetKeyAccess(m_subKey, L"D:P(A;;KR;;;WD)"); }

// The same list with full key access (KA), which includes the right to delete.
void TestRegistryKey::AllowWrites() const { SetKeyAccess(m_subKey, L"D:P(A;;KA;;;WD)"); }

void SetKeyDword(const std::wstring& subKey, const wchar_t* name, DWORD value) {
    EXPECT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, subKey.c_str(), name, REG_DWORD, &value, sizeof value), ERROR_SUCCESS)
        << testing::PrintToString(subKey);
}

void SetKeyString(const std::wstring& subKey, const wchar_t* name, const std::wstring& text) {
    EXPECT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, subKey.c_str(), name, REG_SZ, text.c_str(),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS)
        << testing::PrintToString(subKey);
}

// Sizes one pair of buffers for the longest name and largest data, then enumerates by index until
// the call fails, normally at the end of the values. The key's default value appears under the
// empty name.
std::map<std::wstring, TestRegistryKey::Value> ReadAllValues(const std::wstring& subKey) {
    std::map<std::wstring, TestRegistryKey::Value> values;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return values;
    }
    DWORD longestName = 0, largestData = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName, &largestData,
                     nullptr, nullptr);
    // The reported length leaves out the NUL: a longest name of 5 characters needs a buffer of 6.
    std::vector<wchar_t> name(longestName + 1);
    std::vector<unsigned char> data(largestData + 1);
    for (DWORD index = 0;; ++index) {
        // Both sizes go in as capacity and come out as length used, so they must be set again for
        // each value.
        DWORD nameChars = static_cast<DWORD>(name.size());
        DWORD bytes = static_cast<DWORD>(data.size());
        TestRegistryKey::Value value;
        if (RegEnumValueW(key, index, name.data(), &nameChars, nullptr, &value.type, data.data(), &bytes) !=
            ERROR_SUCCESS) {
            break;
        }
        value.exists = true;
        value.data.assign(data.begin(), data.begin() + bytes);
        values[std::wstring(name.data(), nameChars)] = value;
    }
    RegCloseKey(key);
    return values;
}

// Gives 0 unless the data is exactly 4 bytes. The type is not looked at, so compare `type` as well
// where it matters, and `exists` to tell a stored 0 from a missing value.
DWORD TestRegistryKey::Value::AsDword() const {
    DWORD result = 0;
    if (data.size() == sizeof result) {
        memcpy(&result, data.data(), sizeof result);
    }
    return result;
}

// Stored text need not end in a NUL: find then gives npos and the whole text is kept. An odd last
// byte is dropped, so 5 bytes give 2 characters.
std::wstring TestRegistryKey::Value::AsString() const {
    std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    return text.substr(0, text.find(L'\0'));
}

namespace {

KeyRecorder* g_activeRecorder = nullptr;
// The marker is recognised by key and extra info together, so an F24 that the code under test
// injects with other extra info is still recorded.
constexpr DWORD kMarkerKey = VK_F24;
constexpr ULONG_PTR kMarkerInfo = 0x5E27EE11;

}  // namespace

// The pointer is set before the hook goes in, so the first call already finds its recorder.
// Windows calls a low-level hook on the thread that installed it, while that thread handles
// messages; that thread must therefore do the pumping, and m_events needs no lock when used there.
KeyRecorder::KeyRecorder(Grants grants) : m_grants(grants) {
    EXPECT_EQ(g_activeRecorder, nullptr) << "only one KeyRecorder at a time";
    g_activeRecorder = this;
    m_hook = SetWindowsHookExW(WH_KEYBOARD_LL, HookProc, GetModuleHandleW(nullptr), 0);
    EXPECT_NE(m_hook, nullptr) << "cannot install the keyboard hook";
}

KeyRecorder::~KeyRecorder() {
    if (m_hook) {
        UnhookWindowsHookEx(m_hook);
    }
    g_activeRecorder = nullptr;
}

// Sorts each key stroke: real keyboard input and ignored grant key-ups pass on, the marker is
// swallowed and noted, and other injected keys are recorded and swallowed.
LRESULT CALLBACK KeyRecorder::HookProc(int code, WPARAM message, LPARAM data) {
    KeyRecorder* recorder = g_activeRecorder;
    if (code != HC_ACTION || !recorder) {
        return CallNextHookEx(nullptr, code, message, data);
    }
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    if (!(key->flags & LLKHF_INJECTED)) {
        return CallNextHookEx(nullptr, code, message, data);
    }
    // Only the key-up is let by. A key-down of the same code is recorded even with
    // Grants::Ignored.
    if (recorder->m_grants == Grants::Ignored && key->vkCode == kForegroundGrantKey && (key->flags & LLKHF_UP)) {
        return CallNextHookEx(nullptr, code, message, data);
    }
    if (key->vkCode == kMarkerKey && key->dwExtraInfo == kMarkerInfo) {
        // The key-up is the later half of the marker, so once it is seen both halves have gone
        // through the hook.
        if (key->flags & LLKHF_UP) {
            recorder->m_markerSeen = true;
        }
    } else {
        recorder->m_events.push_back(Event{key->vkCode, key->flags});
    }
    return 1;  // swallowed: a test key reaches no window
}

// Injected input arrives in order, so the marker's return proves that earlier keys were handled.
// Call it on the recorder's creating thread before reading Events(); it waits in slices of 10 ms
// for at most 5 seconds.
bool KeyRecorder::Flush() {
    m_markerSeen = false;
    keybd_event(static_cast<BYTE>(kMarkerKey), 0, 0, kMarkerInfo);
    keybd_event(static_cast<BYTE>(kMarkerKey), 0, KEYEVENTF_KEYUP, kMarkerInfo);
    const ULONGLONG deadline = GetTickCount64() + 5000;
    while (!m_markerSeen && GetTickCount64() < deadline) {
        PumpUntilSignalled(nullptr, 10);
    }
    return m_markerSeen;
}

std::wstring WindowTextOf(HWND window) {
    // The length excludes the NUL, for which one more character is reserved. The resize then cuts
    // the text to what was really copied, as the reported length may be too large.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, &text[0], static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassNameOf(HWND window) {
    wchar_t name[256] = L"";  // class names have at most 256 characters with the NUL
    GetClassNameW(window, name, 256);
    return name;
}

// Returns the first match and stops the enumeration there by returning FALSE from the callback.
HWND FindVisibleDialog(DWORD processId) {
    struct Search {
        DWORD processId;
        HWND found;
    } search = {processId, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            // Room for 15 characters is enough: a longer class name is cut but still cannot equal
            // "#32770".
            wchar_t className[16] = L"";
            GetClassNameW(window, className, 16);
            // Only a dialog that is on screen has its texts and controls in place.
            if (owner == s->processId && lstrcmpW(className, L"#32770") == 0 && IsWindowVisible(window)) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool SetPrefixDpi(DWORD dpi) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const bool set = RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                                    sizeof dpi) == ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}

// Dispatches what is queued, then sleeps until the handle is signalled, a message arrives or the
// time is up. With a null handle it is a plain pumping delay and returns false. With 0
// milliseconds it empties the queue once and then polls the handle.
bool PumpUntilSignalled(HANDLE handle, DWORD milliseconds) {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    const DWORD handleCount = handle ? 1 : 0;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) {
            return handle && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
        }
        const DWORD result = MsgWaitForMultipleObjects(handleCount, &handle, FALSE,
                                                       static_cast<DWORD>(deadline - now), QS_ALLINPUT);
        // With no handle, WAIT_OBJECT_0 means that a message arrived, hence the test of `handle`.
        // With one, a message gives WAIT_OBJECT_0 + 1 and the loop goes round to dispatch it.
        if (handle && result == WAIT_OBJECT_0) {
            return true;
        }
    }
}

// `commandLine` is taken by non-const reference because CreateProcessW may write into the buffer.
BOOL CreateTestProcess(const wchar_t* program, std::wstring& commandLine, BOOL inheritHandles, DWORD flags,
                       STARTUPINFOW& startup, PROCESS_INFORMATION& process, const wchar_t* currentDirectory) {
    for (int attempt = 0;; ++attempt) {
        if (CreateProcessW(program, &commandLine[0], nullptr, nullptr, inheritHandles, flags, nullptr, currentDirectory,
                           &startup, &process)) {
            return TRUE;
        }
        const DWORD error = GetLastError();
        // Attempts count 0, 1, 2: the third failure in a row is returned. The error code is set
        // again for callers that read GetLastError, as RunInJob does.
        if (error != ERROR_INTERNAL_ERROR || attempt == 2) {
            SetLastError(error);
            return FALSE;
        }
        std::fprintf(stderr, "note: %ls died before it ran (ERROR_INTERNAL_ERROR), started again\n",
                     program ? program : commandLine.c_str());
    }
}

namespace {

// `output`, when valid, is inherited as the program's standard output and error.
ProgramRun RunInJob(const std::wstring& program, const std::wstring& arguments, DWORD timeoutMs, HANDLE output) {
    ProgramRun run;
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) {
        ADD_FAILURE() << "CreateJobObjectW failed";
        return run;
    }
    // Whatever is left when the test gives up dies with the job.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty()) {
        commandLine += L" " + arguments;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    const bool redirect = output != nullptr && output != INVALID_HANDLE_VALUE;
    if (redirect) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = output;
        startup.hStdError = output;
    }
    PROCESS_INFORMATION process = {};
    // Started suspended so that it is in the job before its first instruction; a child started
    // earlier would be neither counted nor killed.
    run.started = CreateTestProcess(program.c_str(), commandLine, redirect ? TRUE : FALSE, CREATE_SUSPENDED, startup,
                                    process) != FALSE;
    if (!run.started) {
        ADD_FAILURE() << "cannot start the program, error " << GetLastError();
        CloseHandle(job);
        return run;
    }
    AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);

    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    bool ended = PumpUntilSignalled(process.hProcess, timeoutMs);
    // After a timeout the program may still be running, and the code is then STILL_ACTIVE (259);
    // look at `finished` first.
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    // A process in the job may outlive the program, so the count of active ones is polled every 10
    // ms. When the program itself timed out the loop is skipped and processesStarted stays 0.
    while (ended) {
        QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting, nullptr);
        if (accounting.ActiveProcesses == 0) {
            break;
        }
        if (GetTickCount64() >= deadline) {
            ended = false;
            break;
        }
        PumpUntilSignalled(nullptr, 10);
    }
    run.finished = ended;
    run.processesStarted = accounting.TotalProcesses;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Closing the last handle to the job kills what still runs in it, so this comes after the
    // counts are taken.
    CloseHandle(job);
    return run;
}

}  // namespace

ProgramRun RunProgram(const std::wstring& program, const std::wstring& arguments, DWORD timeoutMs) {
    return RunInJob(program, arguments, timeoutMs, nullptr);
}

ProgramRun RunProgramWithOutput(const std::wstring& program, const std::wstring& arguments, DWORD timeoutMs) {
    TempDir folder;
    const std::wstring path = folder.File(L"output.txt");
    // TRUE makes the handle inheritable; without it the program could not write to the file.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    // A file, not a pipe: nothing has to read while the program writes.
    HANDLE output = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot create the output file, error " << GetLastError();
        return ProgramRun();
    }
    ProgramRun run = RunInJob(program, arguments, timeoutMs, output);
    // Closed before the file is read and before `folder` goes, since an open handle would keep the
    // file from being deleted. Output written before a timeout is still returned.
    CloseHandle(output);
    const std::vector<unsigned char> bytes = ReadFileBytes(path);
    run.output.assign(bytes.begin(), bytes.end());
    return run;
}

ProgramRun RunButtonSim(const std::wstring& arguments, DWORD timeoutMs) {
    return RunProgramWithOutput(SimPath(L"buttonsim\\ButtonSim.exe"), arguments, timeoutMs);
}

// A null program name makes CreateProcessW take the program from the command line, so a path with
// spaces needs quotes. True says only that the start worked; closing the handles does not end the
// process.
bool StartUnixProgram(const std::wstring& commandLine) {
    std::wstring writable = commandLine;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateTestProcess(nullptr, writable, FALSE, 0, startup, process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// Samples the cursor every 20 ms for up to 10 seconds, since xdotool runs on its own after the
// start. Coordinates must match exactly, so a point off the screen, where the cursor cannot go,
// ends in false.
bool MovePointerTo(int x, int y) {
    if (!StartUnixProgram(Format(L"/usr/bin/xdotool mousemove %d %d", x, y))) {
        return false;
    }
    const ULONGLONG deadline = GetTickCount64() + 10000;
    POINT cursor{};
    while (GetTickCount64() < deadline) {
        if (GetCursorPos(&cursor) && cursor.x == x && cursor.y == y) {
            return true;
        }
        Sleep(20);
    }
    return false;
}

}  // namespace testsupport
