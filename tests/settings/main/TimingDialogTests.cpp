// The timing dialog: created from its real template in this process, alone (modeless, driven with
// messages) with a window of the test's own class standing in for the agent, and through the main
// dialog's Timing... button as the program opens it (modally). The typed times and their refusal, Default,
// OK and Cancel; the try field's watch of the agent and what it shows of the agent's reports.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MainDialog.h"
#include "MainDialogFixture.h"
#include "SettingsTestSupport.h"
#include "TestSupport.h"
#include "TextKeys.h"
#include "TimingDialog.h"
#include "resource.h"

namespace {

using settings::CTimingDialog;
using settingstest::MessageBoxAnswer;
using settingstest::OwnedDialogWatcher;
using settingstest::TextFor;

// Delivers what was posted to this thread's windows: the dialog's posts to the stand-in agent, the
// stand-in's posts to the dialog. Both are this thread's, so one pass finds every post made before it.
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::wstring TextOf(HWND dialog, int id) { return testsupport::WindowTextOf(GetDlgItem(dialog, id)); }

// What the try field shows for button `button` and the gesture's key, in the tests' texts.
std::wstring Seen(int button, const wchar_t* gestureKey) {
    return TextFor(L"IDS_TIMING_SEEN_BUTTON") + L" " + std::to_wstring(button) + L": " + TextFor(gestureKey);
}

// A window of the test's own class in the agent's place: it records each watch message it gets and
// posts reports of gestures to the window that asked for them.
class StandInAgent {
public:
    StandInAgent() {
        watchMessage_ = RegisterWindowMessageW(kGestureWatchMessage);
        seenMessage_ = RegisterWindowMessageW(kGestureSeenMessage);
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), this);
    }
    ~StandInAgent() {
        if (window_) {
            DestroyWindow(window_);
        }
    }
    StandInAgent(const StandInAgent&) = delete;
    StandInAgent& operator=(const StandInAgent&) = delete;

    HWND Window() const { return window_; }
    // wParam and lParam of every watch message, in their order.
    const std::vector<std::pair<WPARAM, LPARAM>>& Watches() const { return watches_; }
    // Reports a gesture, as the agent does, to the window of the last watch message.
    void Report(WPARAM button, LPARAM gesture) const {
        ASSERT_FALSE(watches_.empty()) << "nobody asked for reports";
        PostMessageW(reinterpret_cast<HWND>(watches_.back().first), seenMessage_, button, gesture);
        Pump();
    }

private:
    static constexpr wchar_t kClassName[] = L"SentrelTestsStandInAgent";

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        }
        auto* self = reinterpret_cast<StandInAgent*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == self->watchMessage_) {
            self->watches_.push_back({wParam, lParam});
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    UINT watchMessage_ = 0;
    UINT seenMessage_ = 0;
    HWND window_ = nullptr;
    std::vector<std::pair<WPARAM, LPARAM>> watches_;
};

// The timing dialog with the agent's window the test gives (null: no agent runs).
class TestTimingDialog : public CTimingDialog {
public:
    TestTimingDialog(settings::CSettingsProgram& program, const GestureTimings& timings, HWND agent)
        : CTimingDialog(program, timings), agent_(agent) {}

protected:
    HWND FindAgentWindow() override { return agent_; }

private:
    HWND agent_;
};

class TimingDialogTest : public settingstest::MainDialogFixture<TestTimingDialog> {
protected:
    void Open(const GestureTimings& timings, HWND agent) {
        dialog_ = std::make_unique<TestTimingDialog>(*program_, timings, agent);
        window_ = dialog_->Create(GetModuleHandleW(nullptr), IDD_TIMING, nullptr);
        ASSERT_NE(window_, nullptr);
        Pump();
    }
    void Type(int id, const std::wstring& text) { SetDlgItemTextW(window_, id, text.c_str()); }
    // The message every refused time shows: the language's sentence and the range in the unit's word.
    static std::wstring RangeMessage(const std::wstring& sentence) {
        return sentence + L"\r\n\r\n150 \u2013 3000 " + TextFor(L"IDS_TIMING_MS");
    }

    StandInAgent agent_;
};

TEST_F(TimingDialogTest, OpensWithTheTimingsGivenAndTheTextsOfTheirKeys) {
    Open({750, 420}, agent_.Window());
    EXPECT_EQ(testsupport::WindowTextOf(window_), TextFor(L"IDD_TIMING"));
    const struct {
        int id;
        const wchar_t* key;
    } texts[] = {
        {IDC_TIMING_EXPLANATION, L"IDS_TIMING_EXPLANATION"}, {IDC_TIMING_LONG_LABEL, L"IDS_TIMING_LONG"},
        {IDC_TIMING_LONG_UNIT, L"IDS_TIMING_MS"},            {IDC_TIMING_DOUBLE_LABEL, L"IDS_TIMING_DOUBLE"},
        {IDC_TIMING_DOUBLE_UNIT, L"IDS_TIMING_MS"},          {IDC_TIMING_DEFAULT, L"IDS_TIMING_DEFAULT"},
        {IDC_TIMING_TRY_LABEL, L"IDS_TIMING_TRY_LABEL"},     {IDC_TIMING_TRY, L"IDS_TIMING_TRY_PROMPT"},
        {IDC_TIMING_HINT, L"IDS_TIMING_HINT"},               {IDOK, L"IDOK"},
        {IDCANCEL, L"IDCANCEL"},
    };
    for (const auto& text : texts) {
        EXPECT_EQ(Text(text.id), TextFor(text.key)) << text.id;
    }
    EXPECT_EQ(Text(IDC_TIMING_LONG), L"750");
    EXPECT_EQ(Text(IDC_TIMING_DOUBLE), L"420");
    // Numbers only in the time fields; the try field is the agent's to fill.
    EXPECT_NE(GetWindowLongW(GetDlgItem(window_, IDC_TIMING_LONG), GWL_STYLE) & ES_NUMBER, 0);
    EXPECT_NE(GetWindowLongW(GetDlgItem(window_, IDC_TIMING_DOUBLE), GWL_STYLE) & ES_NUMBER, 0);
    EXPECT_NE(GetWindowLongW(GetDlgItem(window_, IDC_TIMING_TRY), GWL_STYLE) & ES_READONLY, 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(window_, IDC_TIMING_LONG));
}

// OK keeps what the fields hold when both are times of 150 to 3000 ms; Default puts back 600 and 300.
TEST_F(TimingDialogTest, OkKeepsTheTypedTimesAndDefaultGivesSixHundredAndThreeHundred) {
    const struct {
        const char* what;
        const wchar_t* longTyped;
        const wchar_t* doubleTyped;
        bool defaultFirst;  // Default clicked before the fields are typed
        bool defaultLast;   // Default clicked after the fields are typed
        GestureTimings kept;
    } cases[] = {
        {"typed", L"900", L"250", false, false, {900, 250}},
        {"the lowest and highest", L"150", L"3000", false, false, {150, 3000}},
        {"leading zeros", L"0000700", L"0400", false, false, {700, 400}},
        {"Default", L"2000", L"2500", false, true, {600, 300}},
        {"typed after Default", L"1200", L"800", true, false, {1200, 800}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open({1000, 1000}, agent_.Window());
        if (c.defaultFirst) {
            Click(IDC_TIMING_DEFAULT);
            EXPECT_EQ(Text(IDC_TIMING_LONG), L"600");
            EXPECT_EQ(Text(IDC_TIMING_DOUBLE), L"300");
        }
        Type(IDC_TIMING_LONG, c.longTyped);
        Type(IDC_TIMING_DOUBLE, c.doubleTyped);
        if (c.defaultLast) {
            Click(IDC_TIMING_DEFAULT);
            EXPECT_EQ(Text(IDC_TIMING_LONG), L"600");
            EXPECT_EQ(Text(IDC_TIMING_DOUBLE), L"300");
            EXPECT_TRUE(IsWindow(window_)) << "Default ends nothing";
        }
        Click(IDOK);
        EXPECT_FALSE(IsWindow(window_));
        EXPECT_EQ(dialog_->GetResult(), IDOK);
        EXPECT_EQ(dialog_->GetTimings().longPressMs, c.kept.longPressMs);
        EXPECT_EQ(dialog_->GetTimings().doublePressMs, c.kept.doublePressMs);
    }
}

TEST_F(TimingDialogTest, CancelKeepsNothingTyped) {
    Open({750, 420}, agent_.Window());
    Type(IDC_TIMING_LONG, L"2000");
    Click(IDC_TIMING_DEFAULT);
    Type(IDC_TIMING_DOUBLE, L"1500");
    Click(IDCANCEL);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(dialog_->GetResult(), 0);
    EXPECT_EQ(dialog_->GetTimings().longPressMs, 750u);
    EXPECT_EQ(dialog_->GetTimings().doublePressMs, 420u);
}

// A time outside 150..3000, or anything but digits, in either field: OK says which range is allowed,
// stays open with that field focused and its text selected, and keeps nothing.
TEST_F(TimingDialogTest, ATimeOutsideTheRangeIsRefusedWithTheRangeNamed) {
    const struct {
        const wchar_t* longTyped;
        const wchar_t* doubleTyped;
        int refused;  // the field that gets the focus
    } cases[] = {
        {L"149", L"300", IDC_TIMING_LONG},
        {L"600", L"3001", IDC_TIMING_DOUBLE},
        {L"", L"300", IDC_TIMING_LONG},
        {L"600", L"0", IDC_TIMING_DOUBLE},
        {L"4294967896", L"300", IDC_TIMING_LONG},  // 2^32 + 600: no wrap to 600
        {L"600", L"-300", IDC_TIMING_DOUBLE},      // pasted: the field's numbers-only style stops only typing
        {L" 600", L"300", IDC_TIMING_LONG},
        {L"600", L"\uFF13\uFF10\uFF10", IDC_TIMING_DOUBLE},  // full-width digits
        {L"99999", L"100", IDC_TIMING_LONG},                 // both wrong: the first is named
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.longTyped) + L" / " + c.doubleTyped));
        Open({750, 420}, agent_.Window());
        Type(IDC_TIMING_LONG, c.longTyped);
        Type(IDC_TIMING_DOUBLE, c.doubleTyped);
        {
            MessageBoxAnswer answer(window_, IDOK);
            Click(IDOK);
            EXPECT_EQ(answer.shown, 1);
            EXPECT_EQ(answer.text, RangeMessage(TextFor(L"IDS_TIMING_RANGE")));
            EXPECT_EQ(answer.caption, TextFor(L"IDC_MSGBOX_TITLE"));
        }
        ASSERT_TRUE(IsWindow(window_)) << "the dialog ended with a refused time";
        HWND field = GetDlgItem(window_, c.refused);
        EXPECT_EQ(GetFocus(), field);
        DWORD start = 0, end = 0;
        SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, static_cast<DWORD>(GetWindowTextLengthW(field)));
        EXPECT_EQ(dialog_->GetTimings().longPressMs, 750u);
        EXPECT_EQ(dialog_->GetTimings().doublePressMs, 420u);
        Click(IDCANCEL);
    }
}

// The language's sentence before the range is shown as it stands: a "%" in it is no format.
TEST_F(TimingDialogTest, TheRefusalShowsTheLanguagesSentenceAsItStands) {
    const std::wstring sentence = L"Range %s %n %d %%:";
    testsupport::WriteUtf16File(settingsPath_, settingstest::SettingsFileText(0, {{L"IDS_TIMING_RANGE", sentence}}));
    texts_ = std::make_unique<CTextMgr>(settingsPath_.c_str());
    program_ = std::make_unique<settings::CSettingsProgram>(GetModuleHandleW(nullptr), *texts_, settingsPath_.c_str(),
                                                            key_.SubKey().c_str(), programsKey_.c_str());
    Open({750, 420}, agent_.Window());
    Type(IDC_TIMING_DOUBLE, L"100");
    MessageBoxAnswer answer(window_, IDOK);
    Click(IDOK);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(answer.text, RangeMessage(sentence));
}

// The dialog asks the agent's window for reports as it opens (its own window, 1) and to stop as it ends
// (0), by OK and by Cancel alike.
TEST_F(TimingDialogTest, TheWatchStartsAtTheOpeningAndStopsAtTheEnd) {
    for (const int close : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(close);
        StandInAgent agent;
        Open({750, 420}, agent.Window());
        EXPECT_EQ(dialog_->GetWatchedAgent(), agent.Window());
        const WPARAM self = reinterpret_cast<WPARAM>(window_);
        EXPECT_EQ(agent.Watches(), (std::vector<std::pair<WPARAM, LPARAM>>{{self, 1}}));
        EXPECT_EQ(Text(IDC_TIMING_TRY), TextFor(L"IDS_TIMING_TRY_PROMPT"));
        Click(close);
        ASSERT_FALSE(IsWindow(window_));
        Pump();
        EXPECT_EQ(agent.Watches(), (std::vector<std::pair<WPARAM, LPARAM>>{{self, 1}, {self, 0}}));
        EXPECT_EQ(dialog_->GetWatchedAgent(), nullptr);
    }
    // A modeless dialog whose object goes while it is open stops the watch too, once.
    StandInAgent agent;
    Open({750, 420}, agent.Window());
    const WPARAM self = reinterpret_cast<WPARAM>(window_);
    dialog_.reset();
    Pump();
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(agent.Watches(), (std::vector<std::pair<WPARAM, LPARAM>>{{self, 1}, {self, 0}}));
}

// Without an agent the try field says that none runs, and no window is asked for anything.
TEST_F(TimingDialogTest, WithoutAnAgentTheTryFieldSaysSo) {
    Open({750, 420}, nullptr);
    EXPECT_EQ(dialog_->GetWatchedAgent(), nullptr);
    EXPECT_EQ(Text(IDC_TIMING_TRY), TextFor(L"IDS_TIMING_NO_AGENT"));
    Click(IDCANCEL);
    Pump();
    EXPECT_TRUE(agent_.Watches().empty());
}

// Each gesture the agent reports is named in the try field, the latest first, the last three kept; a
// report of no button 1 to 5 or of no gesture changes nothing.
TEST_F(TimingDialogTest, TheTryFieldNamesTheGesturesTheAgentReportsAndIgnoresOthers) {
    Open({750, 420}, agent_.Window());
    agent_.Report(2, 1);
    EXPECT_EQ(Text(IDC_TIMING_TRY), Seen(2, L"IDS_TIMING_SEEN_LONG"));
    const std::wstring shown = Text(IDC_TIMING_TRY);
    const struct {
        WPARAM button;
        LPARAM gesture;
    } hostile[] = {
        {0, 0},
        {6, 1},
        {2, 3},
        {2, -1},
        {(static_cast<WPARAM>(1) << 32) | 2, 1},  // a button with high bits set
        {2, (static_cast<LPARAM>(1) << 32) | 1},  // a gesture with high bits set
        {~static_cast<WPARAM>(0), 0},
        {3, static_cast<LPARAM>(static_cast<ULONG_PTR>(1) << 63)},
    };
    for (const auto& report : hostile) {
        SCOPED_TRACE(testing::Message() << report.button << ", " << report.gesture);
        agent_.Report(report.button, report.gesture);
        EXPECT_EQ(Text(IDC_TIMING_TRY), shown);
    }
    agent_.Report(5, 0);
    agent_.Report(1, 2);
    EXPECT_EQ(Text(IDC_TIMING_TRY), Seen(1, L"IDS_TIMING_SEEN_DOUBLE") + L"\r\n" + Seen(5, L"IDS_TIMING_SEEN_PRESS") +
                                         L"\r\n" + Seen(2, L"IDS_TIMING_SEEN_LONG"));
    agent_.Report(4, 1);
    EXPECT_EQ(Text(IDC_TIMING_TRY), Seen(4, L"IDS_TIMING_SEEN_LONG") + L"\r\n" + Seen(1, L"IDS_TIMING_SEEN_DOUBLE") +
                                         L"\r\n" + Seen(5, L"IDS_TIMING_SEEN_PRESS"));
    // The reports change nothing of the timings.
    Click(IDOK);
    EXPECT_EQ(dialog_->GetTimings().longPressMs, 750u);
}

TEST(ParseGestureTime, TakesDigitsWithinTheRangeOnly) {
    const struct {
        const wchar_t* text;
        bool taken;
        DWORD milliseconds;
    } cases[] = {
        {L"600", true, 600},
        {L"150", true, 150},
        {L"3000", true, 3000},
        {L"0150", true, 150},
        {L"000000000000000000000000300", true, 300},
        {L"149", false, 0},
        {L"3001", false, 0},
        {L"0", false, 0},
        {L"0000", false, 0},
        {L"", false, 0},
        {L"10000", false, 0},
        {L"30000", false, 0},
        {L"99999999999999999999999", false, 0},
        {L"4294967896", false, 0},  // 2^32 + 600
        {L"4294967295", false, 0},
        {L" 600", false, 0},
        {L"600 ", false, 0},
        {L"-600", false, 0},
        {L"+600", false, 0},
        {L"6o0", false, 0},
        {L"600ms", false, 0},
        {L"0x258", false, 0},
        {L"\u0666\u0660\u0660", false, 0},  // Arabic-Indic digits
        {L"\uFF16\uFF10\uFF10", false, 0},  // full-width digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        DWORD milliseconds = 12345;
        EXPECT_EQ(settings::ParseGestureTime(c.text, milliseconds), c.taken);
        EXPECT_EQ(milliseconds, c.taken ? c.milliseconds : 12345u) << "a refusal leaves the value alone";
    }
}

// The main dialog's Timing... button opens the timing dialog modally over the working timings; its OK
// gives them to the working settings, its Cancel changes nothing.
class MainTimingDialog : public settings::CMainDialog {
public:
    using CMainDialog::CMainDialog;

protected:
    INT_PTR RunAssignmentDialog(int) override { return 0; }
};

class MainDialogTiming : public settingstest::MainDialogFixture<MainTimingDialog> {
protected:
    void SetUp() override {
        MainDialogFixture::SetUp();
        lstrcpynW(agentFiles_.AgentProgram, folder_.File(L"NoAgent.exe").c_str(), kTextChars);
        lstrcpynW(agentFiles_.DriverLibrary, folder_.File(L"NoLibrary.dll").c_str(), kTextChars);
    }
    void Open() {
        dialog_ = std::make_unique<MainTimingDialog>(*program_, &agentFiles_);
        window_ = dialog_->Create(GetModuleHandleW(nullptr), IDD_DIALOG1, nullptr);
        ASSERT_NE(window_, nullptr);
    }
    // Clicks Timing...; once the timing dialog is up, what it shows is read, `act` works it, and `close`
    // ends it.
    struct Shown {
        std::wstring caption, longTime, doubleTime;
    };
    Shown RunTiming(const std::function<void(HWND)>& act, int close) {
        Shown shown;
        OwnedDialogWatcher watcher(window_, [&](HWND timing) {
            shown.caption = testsupport::WindowTextOf(timing);
            shown.longTime = TextOf(timing, IDC_TIMING_LONG);
            shown.doubleTime = TextOf(timing, IDC_TIMING_DOUBLE);
            act(timing);
            PostMessageW(GetDlgItem(timing, close), BM_CLICK, 0, 0);
        });
        Click(IDC_TIMING);
        EXPECT_EQ(watcher.Seen(), 1) << "the timing dialog opened once, owned by the main dialog";
        return shown;
    }

    settings::AgentFiles agentFiles_;
};

TEST_F(MainDialogTiming, TheTimingButtonOpensTheDialogAndItsOkSetsTheWorkingTimings) {
    key_.SetDword(kLongPressTimeValue, 800);
    key_.SetDword(kDoublePressTimeValue, 350);
    Open();
    EXPECT_EQ(Text(IDC_TIMING), TextFor(L"IDS_TIMING_OPEN"));
    // The stored timings first.
    Shown shown = RunTiming(
        [](HWND timing) {
            SetDlgItemTextW(timing, IDC_TIMING_LONG, L"1100");
            SetDlgItemTextW(timing, IDC_TIMING_DOUBLE, L"450");
        },
        IDOK);
    EXPECT_EQ(shown.caption, TextFor(L"IDD_TIMING"));
    EXPECT_EQ(shown.longTime, L"800");
    EXPECT_EQ(shown.doubleTime, L"350");
    EXPECT_EQ(dialog_->GetWorking().Timings().longPressMs, 1100u);
    EXPECT_EQ(dialog_->GetWorking().Timings().doublePressMs, 450u);
    // Opened again: the working timings; Default, then Cancel, keeps them.
    shown = RunTiming([](HWND timing) { SendMessageW(GetDlgItem(timing, IDC_TIMING_DEFAULT), BM_CLICK, 0, 0); },
                      IDCANCEL);
    EXPECT_EQ(shown.longTime, L"1100");
    EXPECT_EQ(shown.doubleTime, L"450");
    EXPECT_EQ(dialog_->GetWorking().Timings().longPressMs, 1100u);
    EXPECT_EQ(dialog_->GetWorking().Timings().doublePressMs, 450u);
    // Default, then OK.
    RunTiming([](HWND timing) { SendMessageW(GetDlgItem(timing, IDC_TIMING_DEFAULT), BM_CLICK, 0, 0); }, IDOK);
    EXPECT_EQ(dialog_->GetWorking().Timings().longPressMs, 600u);
    EXPECT_EQ(dialog_->GetWorking().Timings().doublePressMs, 300u);
    // Nothing of it reaches the registry before the main dialog's OK.
    EXPECT_EQ(key_.Get(kLongPressTimeValue).AsDword(), 800u);
    EXPECT_EQ(key_.Get(kDoublePressTimeValue).AsDword(), 350u);
}

}  // namespace
