// KeyPulse.exe as a separate process: the key strokes it injects are seen through a low-level keyboard
// hook in this process, and the brightness tool beside it is a double that logs how it was started.
#include <gtest/gtest.h>

#include <string>

#include "KeyPulse.h"
#include "TestSupport.h"

using testsupport::KeyRecorder;

namespace {

class KeyPulseProcess : public testing::Test {
protected:
    void SetUp() override {
        // A folder with a blank in its name, as under "Program Files".
        m_folder = m_temp.MakeDir(L"Key Pulse");
        m_tool = m_folder + L"\\KeyPulse.exe";
        testsupport::CopyFileOrFail(testsupport::SuiteBinPath(L"KeyPulse.exe"), m_tool);
        testsupport::CopyFileOrFail(testsupport::TestDoublePath(L"record_start.exe"),
                                    m_folder + L"\\" + keypulse::kBrightnessToolFile);
        m_brightnessLog = m_folder + L"\\" + keypulse::kBrightnessToolFile + L".log";
    }

    // Runs the tool to its end (and whatever it started), then collects the keys it sent.
    testsupport::ProgramRun RunTool(const std::wstring& arguments) {
        m_keys.Clear();
        testsupport::ProgramRun run = testsupport::RunProgram(m_tool, arguments);
        EXPECT_TRUE(run.finished);
        EXPECT_TRUE(m_keys.Flush()) << "the marker key did not come back";
        return run;
    }

    // Starting the tool with these arguments sends no key and starts nothing.
    void ExpectNoEffect(const wchar_t* arguments) {
        SCOPED_TRACE(testing::Message() << "arguments \"" << arguments << "\"");
        const testsupport::ProgramRun run = RunTool(arguments);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.processesStarted, 1u);
        EXPECT_TRUE(m_keys.Events().empty());
    }

    std::string BrightnessLog() const {
        const auto bytes = testsupport::ReadFileBytes(m_brightnessLog);
        return std::string(bytes.begin(), bytes.end());
    }

    std::string FolderUtf8() const {
        char text[4 * MAX_PATH];
        const int length = WideCharToMultiByte(CP_UTF8, 0, m_folder.c_str(), -1, text, sizeof text, nullptr, nullptr);
        return std::string(text, length > 0 ? length - 1 : 0);
    }

    testsupport::TempDir m_temp;
    KeyRecorder m_keys;
    std::wstring m_folder;
    std::wstring m_tool;
    std::wstring m_brightnessLog;
};

TEST_F(KeyPulseProcess, SendsOneExtendedKeyStroke) {
    static const struct {
        const wchar_t* arguments;
        DWORD virtualKey;
    } cases[] = {
        {L"65", 65},
        {L"321", 65},  // 256 + 65
        {L"-1", 255},
        {L"34", VK_NEXT},
        {L"  93 trailing words", VK_APPS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "arguments \"" << c.arguments << "\"");
        const testsupport::ProgramRun run = RunTool(c.arguments);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.processesStarted, 1u) << "a key stroke starts nothing";
        const auto& events = m_keys.Events();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].virtualKey, c.virtualKey);
        EXPECT_FALSE(events[0].IsUp()) << "the press comes first";
        EXPECT_TRUE(events[0].IsExtended());
        EXPECT_EQ(events[1].virtualKey, c.virtualKey);
        EXPECT_TRUE(events[1].IsUp());
        EXPECT_TRUE(events[1].IsExtended());
    }
}

TEST_F(KeyPulseProcess, BrightnessCodesStartTheBrightnessToolBesideIt) {
    static const struct {
        const wchar_t* arguments;
        const char* command;
    } cases[] = {
        {L"1000", "BRIGHTNESS_UP"},
        {L"1001", "BRIGHTNESS_DOWN"},
        {L"1000abc", "BRIGHTNESS_UP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "arguments \"" << c.arguments << "\"");
        DeleteFileW(m_brightnessLog.c_str());
        const testsupport::ProgramRun run = RunTool(c.arguments);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.processesStarted, 2u) << "the tool and the brightness tool";
        EXPECT_TRUE(m_keys.Events().empty()) << "a brightness code sends no key";
        EXPECT_EQ(BrightnessLog(), FolderUtf8() + "\t" + c.command + "\n");
    }
}

TEST_F(KeyPulseProcess, WithoutAUsableNumberDoesNothing) {
    static const wchar_t* const cases[] = {
        L"", L"0", L"abc", L"0x41", L"2147483647", L"99999999999", L"-2147483648", L"-99999999999",
    };
    for (const wchar_t* arguments : cases) {
        ExpectNoEffect(arguments);
    }
    EXPECT_FALSE(testsupport::FileExists(m_brightnessLog));
}

TEST_F(KeyPulseProcess, DoesNothingWhileAnotherInstanceRuns) {
    // This test holds the tool's mutex, as a still running first instance would.
    HANDLE running = CreateMutexW(nullptr, FALSE, keypulse::kMutexName);
    ASSERT_NE(running, nullptr);
    ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "a KeyPulse from elsewhere is running";

    for (const wchar_t* arguments : {L"65", L"1000"}) {
        ExpectNoEffect(arguments);
    }
    EXPECT_FALSE(testsupport::FileExists(m_brightnessLog));

    CloseHandle(running);
    RunTool(L"65");
    EXPECT_EQ(m_keys.Events().size(), 2u) << "once the first instance has ended, the next start acts";
}

}  // namespace
