// KeyPulse.exe as a separate process: the key strokes it injects are seen through a low-level keyboard
// hook in this process, and the brightness tool beside it is the probe, which records how it was started.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyPulse.h"
#include "ProbeLog.h"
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
        m_brightnessTool = testsupport::InstallProbe(m_folder, keypulse::kBrightnessToolFile);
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

    // The starts of the brightness tool so far. RunTool has waited for every process the tool started.
    std::vector<testsupport::ProbeRecord> BrightnessStarts() const {
        return testsupport::ProbeLog(m_brightnessTool).Read();
    }

    testsupport::TempDir m_temp;
    KeyRecorder m_keys;
    std::wstring m_folder;
    std::wstring m_tool;
    std::wstring m_brightnessTool;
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
        const wchar_t* command;
    } cases[] = {
        {L"1000", L"BRIGHTNESS_UP"},
        {L"1001", L"BRIGHTNESS_DOWN"},
        {L"1000abc", L"BRIGHTNESS_UP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "arguments \"" << c.arguments << "\"");
        testsupport::ProbeLog(m_brightnessTool).Clear();
        const testsupport::ProgramRun run = RunTool(c.arguments);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.processesStarted, 2u) << "the tool and the brightness tool";
        EXPECT_TRUE(m_keys.Events().empty()) << "a brightness code sends no key";
        const std::vector<testsupport::ProbeRecord> starts = BrightnessStarts();
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].folder, m_folder);
        EXPECT_EQ(starts[0].arguments, c.command);
    }
}

TEST_F(KeyPulseProcess, WithoutAUsableNumberDoesNothing) {
    static const wchar_t* const cases[] = {
        L"", L"  ", L"0", L"0x41", L"2147483647", L"99999999999", L"-2147483648", L"-99999999999",
    };
    for (const wchar_t* arguments : cases) {
        ExpectNoEffect(arguments);
    }
    EXPECT_TRUE(BrightnessStarts().empty());
}

// A command line that is no number is a key combination: its events go out in one piece, modifiers
// around the key, each with the extended flag only where the key has it.
TEST_F(KeyPulseProcess, SendsAKeyCombinationWhole) {
    struct Expected {
        DWORD virtualKey;
        bool up;
        bool extended;
    };
    static const struct {
        const wchar_t* arguments;
        std::vector<Expected> events;
    } cases[] = {
        {L"Ctrl+C", {{VK_LCONTROL, false, false}, {'C', false, false}, {'C', true, false}, {VK_LCONTROL, true, false}}},
        {L" win + shift + s",
         {{VK_LSHIFT, false, false},
          {VK_LWIN, false, true},
          {'S', false, false},
          {'S', true, false},
          {VK_LWIN, true, true},
          {VK_LSHIFT, true, false}}},
        {L"Alt+F4", {{VK_LMENU, false, false}, {VK_F4, false, false}, {VK_F4, true, false}, {VK_LMENU, true, false}}},
        {L"Ctrl+Shift+Alt+Win+Delete",
         {{VK_LCONTROL, false, false},
          {VK_LSHIFT, false, false},
          {VK_LMENU, false, false},
          {VK_LWIN, false, true},
          {VK_DELETE, false, true},
          {VK_DELETE, true, true},
          {VK_LWIN, true, true},
          {VK_LMENU, true, false},
          {VK_LSHIFT, true, false},
          {VK_LCONTROL, true, false}}},
        {L"Win", {{VK_LWIN, false, true}, {VK_LWIN, true, true}}},
        {L"ctrl+pageup", {{VK_LCONTROL, false, false}, {VK_PRIOR, false, true}, {VK_PRIOR, true, true},
                          {VK_LCONTROL, true, false}}},
        {L"Ctrl+Plus", {{VK_LCONTROL, false, false}, {VK_OEM_PLUS, false, false}, {VK_OEM_PLUS, true, false},
                        {VK_LCONTROL, true, false}}},
        {L"Mute", {{VK_VOLUME_MUTE, false, true}, {VK_VOLUME_MUTE, true, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "arguments \"" << c.arguments << "\"");
        const testsupport::ProgramRun run = RunTool(c.arguments);
        EXPECT_EQ(run.exitCode, static_cast<DWORD>(keypulse::kExitDone));
        EXPECT_EQ(run.processesStarted, 1u) << "a combination starts nothing";
        const auto& events = m_keys.Events();
        ASSERT_EQ(events.size(), c.events.size());
        for (size_t i = 0; i < events.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "event " << i);
            EXPECT_EQ(events[i].virtualKey, c.events[i].virtualKey);
            EXPECT_EQ(events[i].IsUp(), c.events[i].up);
            EXPECT_EQ(events[i].IsExtended(), c.events[i].extended);
        }
    }
    EXPECT_TRUE(BrightnessStarts().empty());
}

TEST_F(KeyPulseProcess, ATextThatIsNoCombinationSendsNothingAndEndsWithTwo) {
    // Blanks after the name: those before it the system takes off the command line.
    const std::wstring tooLong = L"Ctrl+C" + std::wstring(keys::kMaxCombinationChars - 5, L' ');
    const std::wstring cases[] = {
        L"abc", L"Ctrl+Ctrl+C", L"Ctrl+", L"C+V", L"Ctrl+Shift", L"Control+C", L"Ctrl+F25", tooLong,
    };
    for (const std::wstring& arguments : cases) {
        SCOPED_TRACE(testing::Message() << "arguments \"" << arguments << "\"");
        const testsupport::ProgramRun run = RunTool(arguments);
        EXPECT_EQ(run.exitCode, static_cast<DWORD>(keypulse::kExitNotACombination));
        EXPECT_EQ(run.processesStarted, 1u);
        EXPECT_TRUE(m_keys.Events().empty());
    }
    EXPECT_TRUE(BrightnessStarts().empty());
}

TEST_F(KeyPulseProcess, DoesNothingWhileAnotherInstanceRuns) {
    // This test holds the tool's mutex, as a still running first instance would.
    HANDLE running = CreateMutexW(nullptr, FALSE, keypulse::kMutexName);
    ASSERT_NE(running, nullptr);
    ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "a KeyPulse from elsewhere is running";

    for (const wchar_t* arguments : {L"65", L"1000", L"Ctrl+C"}) {
        ExpectNoEffect(arguments);
    }
    EXPECT_TRUE(BrightnessStarts().empty());

    CloseHandle(running);
    RunTool(L"65");
    EXPECT_EQ(m_keys.Events().size(), 2u) << "once the first instance has ended, the next start acts";
}

}  // namespace
