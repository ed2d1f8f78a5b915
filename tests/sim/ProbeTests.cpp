// The probe program and its reader: what a start through the shell records, concurrent starts, staying
// alive on request. The probe's events are global: these tests hold the "agent" lock.
#include <windows.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <shellapi.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ProbeLog.h"
#include "TestSupport.h"

using testsupport::ProbeLog;
using testsupport::ProbeRecord;

namespace {

// Starts copies of the probe program through the shell and compares what each wrote to its log
// with what the test passed in. ProbeStarts installs the probe in a folder of its own, ShellStart
// launches it and hands back a process handle, and ProbeLog waits for the records and parses them.
// The caller of ShellStart owns that handle and closes it. The last test starts no process: it
// writes log files by hand to check how the reader treats escapes, malformed lines and an
// unfinished line.
long long CounterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// The length of -1 makes the conversion include the terminating null, so one is taken off: "ab"
// gives 3 and a string of 2. A text that does not fit the buffer gives 0 and comes back empty.
std::string Narrow(const std::wstring& text) {
    char buffer[8192];
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, buffer, sizeof buffer, nullptr, nullptr);
    return std::string(buffer, length > 0 ? length - 1 : 0);
}

// Starts a program the way the agent does: the shell's default verb, a quoted path.
HANDLE ShellStart(const std::wstring& program, const std::wstring& parameters, const std::wstring& directory) {
    const std::wstring quoted = L"\"" + program + L"\"";
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // Without SEE_MASK_NOCLOSEPROCESS hProcess would stay null. SEE_MASK_FLAG_NO_UI keeps an error
    // box from holding up an unattended run.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpFile = quoted.c_str();
    info.lpParameters = parameters.c_str();
    // Null makes the shell use the current directory of this process.
    info.lpDirectory = directory.empty() ? nullptr : directory.c_str();
    info.nShow = SW_SHOWNORMAL;
    // These checks do not stop the test, so a failed start returns null and callers have to look
    // before they wait on the handle.
    EXPECT_TRUE(ShellExecuteExW(&info)) << "error " << GetLastError();
    EXPECT_NE(info.hProcess, nullptr);
    return info.hProcess;
}

// Both folders and the program name contain spaces, so a start that loses its quotes fails.
// GoogleTest builds a new fixture object for each test, which gives each one its own installed
// probe.
class ProbeStarts : public testing::Test {
protected:
    void SetUp() override {
        m_folder = m_temp.MakeDir(L"My Tools");
        m_workDir = m_temp.MakeDir(L"Work Dir");
        m_probe = testsupport::InstallProbe(m_folder, L"My Tool.exe");
    }

    testsupport::TempDir m_temp;
    std::wstring m_folder;
    std::wstring m_workDir;
    std::wstring m_probe;
};

TEST_F(ProbeStarts, RecordsAStartThroughTheShell) {
    // The argument text has to come back character for character: quotes, the double space, the
    // tab and the empty string would not survive being split into arguments and joined again.
    static const wchar_t* const parameters[] = {
        L"first \"second arg\"  third",
        L"",
        L"C:\\some dir\\file.txt\twith a tab",
        L"BRIGHTNESS_UP",
    };
    ProbeLog log(m_probe);
    for (size_t i = 0; i < sizeof parameters / sizeof parameters[0]; ++i) {
        SCOPED_TRACE(Narrow(parameters[i]));
        const long long before = CounterNow();
        HANDLE process = ShellStart(m_probe, parameters[i], m_workDir);
        ASSERT_NE(process, nullptr);
        std::vector<ProbeRecord> records;
        // The log grows over the loop, so round i waits for i + 1 records and the newest is the
        // last: the third start, with i = 2, expects 3.
        ASSERT_TRUE(log.WaitForRecords(i + 1, 10000, &records));
        ASSERT_EQ(records.size(), i + 1) << "one start, one record";
        const ProbeRecord& record = records.back();
        EXPECT_LT(before, record.counter);
        EXPECT_LT(record.counter, CounterNow());
        EXPECT_EQ(record.processId, GetProcessId(process));
        EXPECT_EQ(record.currentDirectory, m_workDir);
        EXPECT_EQ(record.folder, m_folder);
        EXPECT_EQ(record.arguments, parameters[i]);
        EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0) << "the probe ends by itself";
        // A value other than 0, so that a failed GetExitCodeProcess does not look like success.
        DWORD exitCode = 99;
        GetExitCodeProcess(process, &exitCode);
        EXPECT_EQ(exitCode, 0u);
        CloseHandle(process);
    }
}

TEST_F(ProbeStarts, ConcurrentStartsKeepTheirLinesWhole) {
    // Long lines, so that a writer that is not appending in one piece would mix them up.
    std::set<std::wstring> sent;
    std::vector<HANDLE> processes;
    for (wchar_t tag : {L'a', L'b', L'c', L'd'}) {
        // Each text is 1 + 1 + 3000 + 6 = 3008 characters long and made of one letter, so a piece
        // of another line inside it would show. The backslashes at the end also pass through the
        // log's escaping.
        const std::wstring arguments = std::wstring(1, tag) + L" " + std::wstring(3000, tag) + L" \\end\\";
        sent.insert(arguments);
        processes.push_back(ShellStart(m_probe, arguments, m_workDir));
    }
    std::vector<ProbeRecord> records;
    EXPECT_TRUE(ProbeLog(m_probe).WaitForRecords(sent.size(), 10000, &records));
    std::set<std::wstring> received;
    std::set<DWORD> processIds;
    for (const ProbeRecord& record : records) {
        received.insert(record.arguments);
        processIds.insert(record.processId);
        EXPECT_EQ(record.folder, m_folder);
    }
    // The sets drop duplicates and ignore the order, which is left open between concurrent starts.
    // Comparing the count as well catches a record written twice.
    EXPECT_EQ(records.size(), sent.size());
    EXPECT_EQ(received, sent);
    // The handles are still open here, and Windows does not reuse a process id while a handle to
    // the process is open, so four starts must give four ids.
    EXPECT_EQ(processIds.size(), sent.size());
    for (HANDLE process : processes) {
        if (process) {
            EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
            CloseHandle(process);
        }
    }
}

TEST_F(ProbeStarts, StaysAliveUntilReleasedWhenAsked) {
    // Made before the start, so that the request is in place when the probe runs.
    testsupport::ProbeStay stay(m_probe);
    HANDLE process = ShellStart(m_probe, L"stay", m_workDir);
    ASSERT_NE(process, nullptr);
    ASSERT_TRUE(ProbeLog(m_probe).WaitForRecords(1, 10000));
    // A timeout of 0 only asks whether the process has ended. Waiting for the record first gives
    // this meaning: before that, the probe might merely be still starting.
    EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "it ended without being released";
    stay.Release();
    EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    CloseHandle(process);

    // Released: a later start ends at once again.
    HANDLE next = ShellStart(m_probe, L"after", m_workDir);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(WaitForSingleObject(next, 10000), WAIT_OBJECT_0);
    CloseHandle(next);
}

TEST(ProbeLogReader, UndoesTheEscapesAndReportsBrokenLines) {
    testsupport::TempDir temp;
    const std::wstring probe = temp.File(L"probe.exe");
    // In the file, real tabs separate the five fields and a real line feed ends the record. Inside
    // a field these characters are written as a backslash and a letter, and a backslash is
    // doubled: C:\\work stands for C:\work.
    const std::string good = "123\t45\tC:\\\\work\t\\\\\\\\server\\\\share\ta\\tb\\nc\\rd\\\\\n";
    HANDLE file = CreateFileW((probe + L".log").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, good.data(), static_cast<DWORD>(good.size()), &written, nullptr);
    CloseHandle(file);

    ProbeLog log(probe);
    std::vector<ProbeRecord> records = log.Read();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].counter, 123);
    EXPECT_EQ(records[0].processId, 45u);
    EXPECT_EQ(records[0].currentDirectory, L"C:\\work");
    EXPECT_EQ(records[0].folder, L"\\\\server\\share");
    EXPECT_EQ(records[0].arguments, L"a\tb\nc\rd\\");

    // Each line breaks one rule: three fields instead of five, a counter that is no number, and
    // \q, which is no known escape.
    for (const char* broken : {"1\t2\tthree fields only\n", "x\t2\tC:\t\\\\d\targs\n", "1\t2\tC:\\q\tD:\targs\n"}) {
        SCOPED_TRACE(broken);
        file = CreateFileW((probe + L".log").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        WriteFile(file, broken, static_cast<DWORD>(strlen(broken)), &written, nullptr);
        CloseHandle(file);
        // The macro takes the failure that Read reports and passes only if there is exactly one
        // with this text, so the expected complaint does not fail the test.
        EXPECT_NONFATAL_FAILURE(records = log.Read(), "not a probe record");
        EXPECT_TRUE(records.empty());
    }
    // A line still being written (no line feed yet) is not a record.
    file = CreateFileW((probe + L".log").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // One byte less leaves out the line feed. Read must return nothing and also report no failure,
    // since nothing catches one here.
    WriteFile(file, good.data(), static_cast<DWORD>(good.size() - 1), &written, nullptr);
    CloseHandle(file);
    EXPECT_TRUE(log.Read().empty());
}

}  // namespace
