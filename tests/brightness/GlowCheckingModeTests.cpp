// GlowAdjust.exe with "NOA_FLAG" set to "1": it changes nothing and only checks the platform's hotkey
// utility, telling the user (a message box, read and closed here) when it cannot handle brightness.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlowTestSupport.h"

using glowtest::UtilityAnswers;
using glowtest::WatchedRun;

namespace {

const wchar_t kTexts[] =
    L"NOA_FLAG=1\r\n"
    L"IDC_MSGBOX_TITLE=Buttons %s\r\n"
    L"MSG_UNSUPPORT=No brightness\\r\\nhere %n%s\r\n"
    L"MSG_NON_INSTALL_NORVANE_SYSTEM_EX_UTY=Not installed\r\n"
    L"MSG_NON_SUPPORT_NORVANE_SYSTEM_EX_UTY=Too old\r\n";
const wchar_t kTitle[] = L"Buttons %s";

class CheckingMode : public testing::Test {
protected:
    void SetUp() override {
        m_folder.WriteLanguageFile(kTexts);
        m_panel.Set({20, 40, 60, 80, 100}, 40, 40, 3);
        m_utilityFolder = m_temp.MakeDir(L"Hotkey Utility");
    }

    // Puts a utility stand-in into its folder under `name`, with these answers, and names it in the key.
    std::wstring InstallUtility(const wchar_t* standIn, const std::wstring& name, const UtilityAnswers& answers) {
        const std::wstring library = m_utilityFolder + L"\\" + name;
        testsupport::CopyFileOrFail(glowtest::SimPath(L"hotkey-utility\\") + standIn, library);
        glowtest::WriteUtilityAnswers(library, answers);
        m_key.SetString(L"InstPath", m_utilityFolder);
        m_key.SetString(L"DllName", name);
        return library;
    }

    // Runs the tool in checking mode: whatever it shows, it ends with 0 and asks the panel nothing.
    WatchedRun Check(const std::wstring& arguments = L"BRIGHTNESS_UP") {
        WatchedRun run = glowtest::RunWatchingBoxes(m_folder.Tool(), arguments);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        const SIM_PANEL_STATE state = m_panel.Get();
        EXPECT_EQ(state.supportedRequests, 0u) << "the checking mode takes no brightness action";
        EXPECT_EQ(state.acLevel, 40);
        return run;
    }

    void ExpectOneBox(const WatchedRun& run, const std::wstring& text) {
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].caption, kTitle);
        EXPECT_EQ(run.boxes[0].text, text);
        EXPECT_TRUE(run.boxes[0].icon);
        EXPECT_TRUE(run.boxes[0].okOnly);
    }

    glowtest::PanelSim m_panel;
    glowtest::ToolFolder m_folder;
    glowtest::UtilityKey m_key;
    testsupport::TempDir m_temp;
    std::wstring m_utilityFolder;
};

TEST_F(CheckingMode, UtilityWithoutBrightnessSupportIsReported) {
    UtilityAnswers answers;
    answers.ledInfo = 0x3FFF;
    InstallUtility(L"HotkeyUtilitySim.dll", L"Utility.dll", answers);
    // Texts are shown literally, line-break escapes resolved; nothing in them is a format.
    ExpectOneBox(Check(), L"No brightness\r\nhere %n%s");
}

TEST_F(CheckingMode, LibraryThatDoesNotLoadIsReported) {
    m_key.SetString(L"InstPath", m_utilityFolder);
    m_key.SetString(L"DllName", L"Broken.dll");
    testsupport::WriteUtf16File(m_utilityFolder + L"\\Broken.dll", L"not a library");
    ExpectOneBox(Check(), L"Not installed");
}

TEST_F(CheckingMode, TooOldUtilityIsReported) {
    UtilityAnswers answers;
    answers.version = 0x310;
    InstallUtility(L"HotkeyUtilitySim.dll", L"Utility.dll", answers);
    ExpectOneBox(Check(), L"Too old");
}

TEST_F(CheckingMode, UsableUtilityShowsNothingAndChangesNothing) {
    InstallUtility(L"HotkeyUtilitySim.dll", L"Utility.dll", UtilityAnswers());
    for (const wchar_t* arguments : {L"BRIGHTNESS_UP", L"BRIGHTNESS_MAX", L""}) {
        SCOPED_TRACE(testing::Message() << "arguments \"" << arguments << "\"");
        EXPECT_TRUE(Check(arguments).boxes.empty());
    }
}

TEST_F(CheckingMode, MissingLocationShowsNothing) {
    // No key at all; then a key whose values are empty.
    EXPECT_TRUE(Check().boxes.empty());
    EXPECT_TRUE(Check(L"").boxes.empty()) << "an empty command line ends with 0 in this mode";
    m_key.SetString(L"InstPath", L"");
    m_key.SetString(L"DllName", L"");
    EXPECT_TRUE(Check().boxes.empty());
}

TEST_F(CheckingMode, UndeterminedReasonsShowNothing) {
    static const struct {
        const wchar_t* standIn;
        int versionResult;
        int ledResult;
    } cases[] = {
        {L"HotkeyUtilitySimNoVersion.dll", 0, 0},
        {L"HotkeyUtilitySimNoLed.dll", 0, 0},
        {L"HotkeyUtilitySim.dll", 5, 0},
        {L"HotkeyUtilitySim.dll", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stand-in " << c.standIn << ", results " << c.versionResult << ", "
                                        << c.ledResult);
        UtilityAnswers answers;
        answers.versionResult = c.versionResult;
        answers.ledResult = c.ledResult;
        InstallUtility(c.standIn, L"Utility.dll", answers);
        EXPECT_TRUE(Check().boxes.empty());
    }
    // The key names a file that is not there.
    m_key.SetString(L"DllName", L"Absent.dll");
    EXPECT_TRUE(Check().boxes.empty());
}

TEST_F(CheckingMode, LibraryNamedWithoutFolderIsNotTakenFromTheCurrentDirectory) {
    // Only a file name, and a library of that name in the current directory: it is not loaded from there.
    const std::wstring library = InstallUtility(L"HotkeyUtilitySim.dll", L"Planted.dll", UtilityAnswers());
    m_key.SetString(L"InstPath", L"");
    const WatchedRun run = glowtest::RunWatchingBoxes(m_folder.Tool(), L"BRIGHTNESS_UP", m_utilityFolder);
    EXPECT_TRUE(run.finished);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, L"Not installed");
    EXPECT_TRUE(glowtest::ReadLogLines(library + L".log").empty()) << "the planted library was called";
}

TEST_F(CheckingMode, TrailingBlanksOfTheFlagAreTrimmedByTheRead) {
    // Unquoted, "1 " reads as "1": the checking mode.
    m_folder.WriteLanguageFile(std::wstring(L"NOA_FLAG=1 \r\n") + (kTexts + wcslen(L"NOA_FLAG=1\r\n")));
    m_key.SetString(L"InstPath", m_utilityFolder);
    m_key.SetString(L"DllName", L"Broken.dll");
    testsupport::WriteUtf16File(m_utilityFolder + L"\\Broken.dll", L"not a library");
    ExpectOneBox(Check(), L"Not installed");
}

TEST_F(CheckingMode, OversizedTextsAreCut) {
    const std::wstring title = std::wstring(1000, L'T') + L"%s";
    const std::wstring message = std::wstring(5000, L'M') + L"%n";
    m_folder.WriteLanguageFile(L"NOA_FLAG=1\r\nIDC_MSGBOX_TITLE=" + title +
                               L"\r\nMSG_NON_SUPPORT_NORVANE_SYSTEM_EX_UTY=" + message + L"\r\n");
    UtilityAnswers answers;
    answers.version = 0x100;
    InstallUtility(L"HotkeyUtilitySim.dll", L"Utility.dll", answers);
    const WatchedRun run = Check();
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, title.substr(0, 259));
    EXPECT_EQ(run.boxes[0].text, message.substr(0, 259));
}

}  // namespace
