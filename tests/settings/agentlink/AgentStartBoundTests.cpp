// The main dialog's start of the agent through the desktop shell (the settings program running as
// administrator): no process comes back to follow, so the wait for the agent's window is bounded, and a
// start whose agent does not appear in time says so on the status line. The dialog is created in this
// process with the shell and the bound as seams; the test sends the bound's timer message itself, and a
// window of the agent's class made here stands for an agent that appears. The agent's class is the real
// agent's: these tests share the `agent` lock with the program's status tests.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "AgentFacts.h"
#include "MainDialog.h"
#include "MainDialogFixture.h"
#include "SettingsTestSupport.h"
#include "TestSupport.h"
#include "TpadApiMonitor.h"
#include "resource.h"

namespace {

using settings::CMainDialog;
using settingstest::MessageBoxAnswer;
using settingstest::TextFor;

// An elevated settings program whose shell start the test decides, with a bound that never ends by
// itself unless the test gives one.
class ShellStartDialog : public CMainDialog {
public:
    using CMainDialog::CMainDialog;
    bool shellStarts = true;
    int shellStarted = 0;
    UINT bound = USER_TIMER_MAXIMUM;

protected:
    bool RunsElevated() override { return true; }
    bool StartThroughShell(const wchar_t*, const wchar_t*) override {
        ++shellStarted;
        return shellStarts;
    }
    UINT AgentStartBound() override { return bound; }
};

// A hidden window of the agent's class, owned by this process: what FindAgentWindow finds of a running agent.
class StandInAgentWindow {
public:
    StandInAgentWindow() {
        WNDCLASSW type = {};
        type.lpfnWndProc = DefWindowProcW;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = agentfacts::kWindowClassName;
        RegisterClassW(&type);
        window_ = CreateWindowExW(0, agentfacts::kWindowClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(window_, nullptr);
    }
    ~StandInAgentWindow() {
        DestroyWindow(window_);
        UnregisterClassW(agentfacts::kWindowClassName, GetModuleHandleW(nullptr));
    }
    StandInAgentWindow(const StandInAgentWindow&) = delete;
    StandInAgentWindow& operator=(const StandInAgentWindow&) = delete;

private:
    HWND window_ = nullptr;
};

class AgentStartBound : public settingstest::MainDialogFixture<ShellStartDialog> {
protected:
    void SetUp() override {
        MainDialogFixture::SetUp();
        ASSERT_EQ(FindWindowW(agentfacts::kWindowClassName, nullptr), nullptr) << "no agent runs";
        lstrcpynW(agentFiles_.AgentProgram, folder_.File(L"NoAgent.exe").c_str(), kTextChars);
        // A complete library: without an agent the line says "not running" and offers the start.
        const std::wstring library = folder_.File(L"TpadApi.dll");
        testsupport::CopyFileOrFail(testsupport::TpadApiInstall::BuiltLibrary(testsupport::TpadVariant::Complete),
                                    library);
        lstrcpynW(agentFiles_.DriverLibrary, library.c_str(), kTextChars);
        lstrcpynW(agentFiles_.LogonRunKey, run_.SubKey().c_str(), kTextChars);
    }
    void Open() {
        dialog_ = std::make_unique<ShellStartDialog>(*program_, &agentFiles_);
        window_ = dialog_->Create(GetModuleHandleW(nullptr), IDD_DIALOG1, nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void ClickStart() {
        SendMessageW(window_, WM_COMMAND, MAKEWPARAM(IDC_START_AGENT, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window_, IDC_START_AGENT)));
    }
    bool StartOffered() const {
        HWND start = GetDlgItem(window_, IDC_START_AGENT);
        return IsWindowEnabled(start) && (GetWindowLongW(start, GWL_STYLE) & WS_VISIBLE) != 0;
    }

    testsupport::TestRegistryKey run_;
    settings::AgentFiles agentFiles_;
};

TEST_F(AgentStartBound, AShellStartWhoseAgentDoesNotAppearInTimeSaysSoOnTheStatusLine) {
    // S: a click on the start button, T: the bound's timer, A: an agent window appears (and the watch's
    // message for it arrives).
    const struct {
        const char* steps;
        bool shellStarts;
        const wchar_t* line;  // the status line's key at the end; null: the agent runs
    } cases[] = {
        {"S", true, L"IDS_AGENT_NOT_RUNNING"},
        {"ST", true, L"IDS_AGENT_DID_NOT_START"},
        {"SAT", true, nullptr},
        {"STA", true, nullptr},
        {"STS", true, L"IDS_AGENT_NOT_RUNNING"},
        {"STST", true, L"IDS_AGENT_DID_NOT_START"},
        {"T", true, L"IDS_AGENT_NOT_RUNNING"},
        {"ST", false, L"IDS_AGENT_NOT_RUNNING"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps << (c.shellStarts ? "" : ", the shell refuses"));
        Open();
        dialog_->shellStarts = c.shellStarts;
        std::unique_ptr<StandInAgentWindow> agent;
        int starts = 0;
        for (const char* step = c.steps; *step; ++step) {
            if (*step == 'S') {
                ++starts;
                MessageBoxAnswer answer(window_, IDOK);
                ClickStart();
                EXPECT_EQ(answer.shown, c.shellStarts ? 0 : 1);
            } else if (*step == 'T') {
                SendMessageW(window_, WM_TIMER, CMainDialog::kAgentStartTimer, 0);
            } else {
                agent = std::make_unique<StandInAgentWindow>();
                SendMessageW(window_, CMainDialog::kAgentChangedMessage, 0, 0);
            }
        }
        EXPECT_EQ(dialog_->shellStarted, starts);
        if (c.line) {
            EXPECT_EQ(dialog_->GetAgentState(), settings::AgentState::NotRunning);
            EXPECT_EQ(Text(IDC_AGENT_STATUS), TextFor(c.line));
            EXPECT_TRUE(StartOffered()) << "the start can be tried again";
        } else {
            EXPECT_NE(dialog_->GetAgentState(), settings::AgentState::NotRunning);
            EXPECT_NE(Text(IDC_AGENT_STATUS), TextFor(L"IDS_AGENT_DID_NOT_START"));
        }
        DestroyWindow(window_);
        dialog_.reset();
    }
}

// The bound is a real timer of the dialog: with a short one, the line changes by itself.
TEST_F(AgentStartBound, TheBoundsTimerRunsByItself) {
    Open();
    dialog_->bound = 1;
    ClickStart();
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (Text(IDC_AGENT_STATUS) != TextFor(L"IDS_AGENT_DID_NOT_START") && GetTickCount64() < deadline) {
        testsupport::PumpUntilSignalled(nullptr, 10);
    }
    EXPECT_EQ(Text(IDC_AGENT_STATUS), TextFor(L"IDS_AGENT_DID_NOT_START"));
}

}  // namespace
