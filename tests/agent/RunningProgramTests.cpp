// Whether a program runs and bringing its window to the front (agent/RunningProgram.h), against real
// windows of other processes: copies of the front_window double, started and arranged by the test. The
// grant itself is the launcher's tests'; Wine lets every process set the foreground, so these check
// the end states only.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "FrontProgram.h"
#include "RunningProgram.h"
#include "RunningWindows.h"
#include "TestSupport.h"

using agent::FindProgramWindow;
using agent::RunningProgramPath;
using agent::SameProgramPath;
using agent::ShowProgramWindow;
using testsupport::FrontProgram;
using testsupport::WaitUntil;

namespace {

constexpr DWORD kWait = 15000;

std::wstring ShortForm(const std::wstring& path) {
    wchar_t shortPath[MAX_PATH] = L"";
    const DWORD length = GetShortPathNameW(path.c_str(), shortPath, MAX_PATH);
    return length && length < MAX_PATH ? std::wstring(shortPath) : std::wstring();
}

std::wstring Upper(std::wstring text) {
    CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// A window of this test, brought to the front: "another program" in front.
class OwnWindow {
public:
    OwnWindow() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"RunningProgramTestWindow";
        RegisterClassW(&windowClass);
        m_window = CreateWindowExW(0, windowClass.lpszClassName, L"Test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                   200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~OwnWindow() { DestroyWindow(m_window); }
    OwnWindow(const OwnWindow&) = delete;
    OwnWindow& operator=(const OwnWindow&) = delete;
    HWND Get() const { return m_window; }

private:
    HWND m_window = nullptr;
};

bool BringToFront(HWND window) { return testsupport::Activate(window, kWait); }

TEST(RunningProgramPath, NamesTheFileAProgramActionWouldStartAndNothingThatCannotRun) {
    testsupport::TempDir temp;
    const std::wstring folder = temp.MakeDir(L"Tool Box With A Long Name");
    const std::wstring tool = folder + L"\\Calculating Tool.exe";
    testsupport::CopyFileOrFail(testsupport::TestDoublePath(L"front_window.exe"), tool);
    const std::wstring shortcut = temp.File(L"Calculating Tool.lnk");
    ASSERT_TRUE(testsupport::MakeShortcut(shortcut, tool));
    const std::wstring upperShortcut = temp.File(L"SECOND.LNK");
    ASSERT_TRUE(testsupport::MakeShortcut(upperShortcut, tool));
    const std::wstring garbage = temp.File(L"Broken.lnk");
    testsupport::WriteUtf16File(garbage, L"not a shortcut");
    const std::wstring shortTool = ShortForm(tool);
    ASSERT_FALSE(shortTool.empty());
    ASSERT_NE(shortTool, tool) << "no short form to test with";
    const std::wstring missing = temp.File(L"Not There\\Missing.exe");
    const struct {
        const char* what;
        std::wstring program;
        std::wstring expected;  // empty: never matches
    } cases[] = {
        {"the full path", tool, tool},
        {"in quotes", L"\"" + tool + L"\"", tool},
        {"an opening quote only", L"\"" + tool, tool},
        {"the short form", shortTool, tool},
        {"the short form in quotes", L"\"" + shortTool + L"\"", tool},
        {"a shortcut: its target", shortcut, tool},
        {"a shortcut in quotes", L"\"" + shortcut + L"\"", tool},
        {"a shortcut spelled in capitals", upperShortcut, tool},
        {"a file that is no shortcut", garbage, L""},
        {"a shortcut that is not there", temp.File(L"Gone.lnk"), L""},
        {"a file that is not there keeps its path", missing, missing},
        {"a bare file name", L"Calculating Tool.exe", L""},
        {"notepad.exe", L"notepad.exe", L""},
        {"a relative path", L"Tool Box\\Calculating Tool.exe", L""},
        {"a drive-relative path", L"C:Calculating Tool.exe", L""},
        {"a rooted path without a drive", L"\\Tools\\Tool.exe", L""},
        {"a URL", L"https://example.invalid/tool.exe", L""},
        {"a file URL", L"file:///C:/Tools/Tool.exe", L""},
        {"empty", L"", L""},
        {"quotes only", L"\"\"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = RunningProgramPath(c.program.c_str());
        if (c.expected.empty()) {
            EXPECT_EQ(path, L"");
        } else {
            EXPECT_TRUE(SameProgramPath(path, c.expected)) << testing::PrintToString(path);
        }
    }
    EXPECT_EQ(RunningProgramPath(nullptr), L"");
}

TEST(SameProgramPath, ComparesWholePathsWithoutCase) {
    const struct {
        const wchar_t* left;
        const wchar_t* right;
        bool same;
    } cases[] = {
        {L"C:\\Tools\\Tool.exe", L"C:\\Tools\\Tool.exe", true},
        {L"C:\\Tools\\Tool.exe", L"c:\\TOOLS\\tool.EXE", true},
        {L"C:\\Werkzeuge\\\u00c4rger.exe", L"c:\\werkzeuge\\\u00e4rger.exe", true},
        {L"C:\\Tools\\Tool.exe", L"C:\\Tools\\Tool.exe2", false},
        {L"C:\\Tools\\Tool.exe", L"C:\\Tools\\Tool.ex", false},
        {L"C:\\Tools\\Tool.exe", L"D:\\Tools\\Tool.exe", false},
        {L"C:\\Tools\\Tool.exe", L"C:\\Tools\\Tool.exe ", false},
        {L"", L"", false},
        {L"", L"C:\\Tools\\Tool.exe", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.left)) + " " + testing::PrintToString(std::wstring(c.right)));
        EXPECT_EQ(SameProgramPath(c.left, c.right), c.same);
        EXPECT_EQ(SameProgramPath(c.right, c.left), c.same);
    }
}

class RunningProgramWindows : public testing::Test {
protected:
    testsupport::TempDir m_temp;
    std::wstring m_folder = m_temp.MakeDir(L"Tool Box With A Long Name");
    std::wstring m_path = m_folder + L"\\Calculating Tool.exe";
};

TEST_F(RunningProgramWindows, TheRunningProgramsWindowIsFoundByEverySpellingOfItsPath) {
    EXPECT_EQ(FindProgramWindow(m_path.c_str()), nullptr) << "not running yet";
    FrontProgram tool(m_folder, L"Calculating Tool.exe");
    ASSERT_NE(tool.Window(), nullptr);
    // The same file name in another folder is another program.
    const std::wstring otherFolder = m_temp.MakeDir(L"Other");
    testsupport::CopyFileOrFail(testsupport::TestDoublePath(L"front_window.exe"), otherFolder + L"\\Calculating Tool.exe");
    const std::wstring shortcut = m_temp.File(L"Tool.lnk");
    ASSERT_TRUE(testsupport::MakeShortcut(shortcut, m_path));
    const std::wstring otherShortcut = m_temp.File(L"Other.lnk");
    ASSERT_TRUE(testsupport::MakeShortcut(otherShortcut, otherFolder + L"\\Calculating Tool.exe"));
    const struct {
        const char* what;
        std::wstring program;
        bool found;
    } cases[] = {
        {"its path", m_path, true},
        {"in capitals", Upper(m_path), true},
        {"its short form", ShortForm(m_path), true},
        {"in quotes", L"\"" + m_path + L"\"", true},
        {"a shortcut to it", shortcut, true},
        {"its file name alone", L"Calculating Tool.exe", false},
        {"the same name in another folder", otherFolder + L"\\Calculating Tool.exe", false},
        {"a shortcut to that one", otherShortcut, false},
        {"the folder", m_folder, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindProgramWindow(c.program.c_str()), c.found ? tool.Window() : nullptr);
    }
}

TEST_F(RunningProgramWindows, OnlyAVisibleWindowWithoutAnOwnerCounts) {
    {
        FrontProgram owned(m_folder, L"Calculating Tool.exe", L"--owned");
        ASSERT_NE(owned.Window(), nullptr);
        ASSERT_NE(GetWindow(owned.Window(), GW_OWNER), nullptr);
        EXPECT_EQ(FindProgramWindow(m_path.c_str()), nullptr) << "an owned window, its owner hidden";
    }
    {
        FrontProgram popup(m_folder, L"Calculating Tool.exe", L"--owned-popup");
        ASSERT_NE(popup.Window(), nullptr);
        const HWND main = GetWindow(popup.Window(), GW_OWNER);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(FindProgramWindow(m_path.c_str()), main) << "the owner, not the popup in front of it";
    }
    FrontProgram tool(m_folder, L"Calculating Tool.exe");
    ASSERT_NE(tool.Window(), nullptr);
    ShowWindow(tool.Window(), SW_HIDE);
    ASSERT_TRUE(WaitUntil(kWait, [&] { return !IsWindowVisible(tool.Window()); }));
    EXPECT_EQ(FindProgramWindow(m_path.c_str()), nullptr) << "a hidden window";
    ShowWindow(tool.Window(), SW_SHOWNOACTIVATE);
    ASSERT_TRUE(WaitUntil(kWait, [&] { return IsWindowVisible(tool.Window()) != FALSE; }));
    EXPECT_EQ(FindProgramWindow(m_path.c_str()), tool.Window());
}

TEST_F(RunningProgramWindows, OfTwoInstancesTheOneMostRecentlyInTheFrontIsFound) {
    FrontProgram first(m_folder, L"Calculating Tool.exe");
    FrontProgram second(m_folder, L"Calculating Tool.exe");
    ASSERT_NE(first.Window(), nullptr);
    ASSERT_NE(second.Window(), nullptr);
    OwnWindow other;
    for (const FrontProgram* last : {&first, &second, &first}) {
        ASSERT_TRUE(BringToFront(last->Window()));
        ASSERT_TRUE(BringToFront(other.Get()));
        EXPECT_EQ(FindProgramWindow(m_path.c_str()), last->Window());
    }
}

// Restore and bring to the front; with minimising, a window already in the front (or one that owns the
// window in front) goes down instead; a minimised window always comes back.
TEST_F(RunningProgramWindows, ShowingBringsTheWindowToTheFrontOrMinimisesItWhenItIsThere) {
    OwnWindow other;
    const struct {
        const char* what;
        const wchar_t* arguments;
        bool minimised, inFront, minimiseWhenInFront;
        bool endsMinimised;
    } cases[] = {
        {"behind: to the front", L"", false, false, false, false},
        {"behind, minimising allowed: to the front", L"", false, false, true, false},
        {"minimised: restored", L"", true, false, false, false},
        {"minimised, minimising allowed: restored", L"", true, false, true, false},
        {"in the front: stays", L"", false, true, false, false},
        {"in the front, minimising allowed: minimised", L"", false, true, true, true},
        {"its owned window in the front, minimising allowed: minimised", L"--owned-popup", false, true, true, true},
        {"its owned window in the front: the main window comes", L"--owned-popup", false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FrontProgram tool(m_folder, L"Calculating Tool.exe", c.arguments);
        ASSERT_NE(tool.Window(), nullptr);
        const HWND front = tool.Window();  // the popup for --owned-popup
        const HWND window = FindProgramWindow(m_path.c_str());
        ASSERT_NE(window, nullptr);
        if (c.minimised) {
            ShowWindow(window, SW_MINIMIZE);
            ASSERT_TRUE(WaitUntil(kWait, [&] { return IsIconic(window) != FALSE; }));
            ASSERT_TRUE(BringToFront(other.Get()));
        } else if (c.inFront) {
            ASSERT_TRUE(BringToFront(front));
        } else {
            ASSERT_TRUE(BringToFront(other.Get()));
        }
        ShowProgramWindow(window, c.minimiseWhenInFront);
        if (c.endsMinimised) {
            EXPECT_TRUE(WaitUntil(kWait, [&] { return IsIconic(window) != FALSE; })) << "not minimised";
        } else {
            EXPECT_TRUE(WaitUntil(kWait, [&] {
                const HWND now = GetForegroundWindow();
                return !IsIconic(window) && (now == window || GetWindow(now, GW_OWNER) == window);
            })) << "not in the front";
            EXPECT_FALSE(IsIconic(window));
        }
    }
}

}  // namespace
