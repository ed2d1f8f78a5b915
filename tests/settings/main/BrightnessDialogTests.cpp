// The brightness dialog: created from its real template in this process, alone (modeless, driven with
// messages), and through the main dialog's Brightness... button as the program opens it (modally). The
// choice of screens, the typed step and its refusal, the level check box, OK and Cancel; the main
// dialog's working settings, what its OK writes and what its Cancel and Restore Defaults leave.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>

#include "BrightnessDialog.h"
#include "MainDialog.h"
#include "MainDialogFixture.h"
#include "SettingsTestSupport.h"
#include "TestSupport.h"
#include "TextKeys.h"
#include "resource.h"

namespace {

using settings::CBrightnessDialog;
using settingstest::MessageBoxAnswer;
using settingstest::OwnedDialogWatcher;
using settingstest::TextFor;

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::wstring TextOf(HWND dialog, int id) { return testsupport::WindowTextOf(GetDlgItem(dialog, id)); }

const int kScreenRadios[] = {IDC_BRIGHTNESS_PANEL, IDC_BRIGHTNESS_MONITORS, IDC_BRIGHTNESS_POINTER};

// The screens whose radio button is checked; -1 when not exactly one is.
int CheckedScreens(HWND dialog) {
    int checked = -1;
    for (int screens = 0; screens < 3; ++screens) {
        if (IsDlgButtonChecked(dialog, kScreenRadios[screens]) == BST_CHECKED) {
            if (checked != -1) {
                return -1;
            }
            checked = screens;
        }
    }
    return checked;
}

BrightnessSettings Settings(BrightnessScreens screens, DWORD step, bool show) {
    BrightnessSettings settings;
    settings.screens = screens;
    settings.stepPercent = step;
    settings.showLevel = show;
    return settings;
}

void ExpectSame(const BrightnessSettings& actual, const BrightnessSettings& expected) {
    EXPECT_EQ(static_cast<DWORD>(actual.screens), static_cast<DWORD>(expected.screens));
    EXPECT_EQ(actual.stepPercent, expected.stepPercent);
    EXPECT_EQ(actual.showLevel, expected.showLevel);
}

// Only one or two of the digits 0 to 9, leading zeros aside, within 1..50; nothing is cut or wrapped.
TEST(ParseBrightnessStep, TakesOnlyDigitsWithinOneToFifty) {
    const struct {
        const wchar_t* text;
        bool taken;
        DWORD percent;
    } cases[] = {
        {L"1", true, 1},          {L"10", true, 10},       {L"50", true, 50},        {L"007", true, 7},
        {L"00000000000050", true, 50},                     {L"0", false, 0},         {L"00", false, 0},
        {L"51", false, 0},        {L"99", false, 0},       {L"100", false, 0},       {L"4294967306", false, 0},
        {L"", false, 0},          {L"-5", false, 0},       {L"+5", false, 0},        {L" 5", false, 0},
        {L"5 ", false, 0},        {L"5%", false, 0},       {L"1e1", false, 0},       {L"\uFF15", false, 0},
        {L"\u0665", false, 0},    {L"abc", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        DWORD percent = 77;
        EXPECT_EQ(settings::ParseBrightnessStep(c.text, percent), c.taken);
        EXPECT_EQ(percent, c.taken ? c.percent : 77u) << "a refused text leaves the number as it was";
    }
}

class BrightnessDialogTest : public settingstest::MainDialogFixture<CBrightnessDialog> {
protected:
    void Open(const BrightnessSettings& brightness) {
        dialog_ = std::make_unique<CBrightnessDialog>(*program_, brightness);
        window_ = dialog_->Create(GetModuleHandleW(nullptr), IDD_BRIGHTNESS, nullptr);
        ASSERT_NE(window_, nullptr);
        Pump();
    }
    void Type(const std::wstring& text) { SetDlgItemTextW(window_, IDC_BRIGHTNESS_STEP, text.c_str()); }
    static std::wstring RangeMessage(const std::wstring& sentence) {
        return sentence + L"\r\n\r\n1 \u2013 50 " + TextFor(L"IDS_BRIGHTNESS_PERCENT");
    }
};

TEST_F(BrightnessDialogTest, OpensWithTheTextsOfTheirKeysAndTheControlsOfEachSetting) {
    Open(Settings(BrightnessScreens::PanelAndMonitors, 25, false));
    EXPECT_EQ(testsupport::WindowTextOf(window_), TextFor(L"IDD_BRIGHTNESS"));
    const struct {
        int id;
        const wchar_t* key;
    } texts[] = {
        {IDC_BRIGHTNESS_EXPLANATION, L"IDS_BRIGHTNESS_EXPLANATION"},
        {IDC_BRIGHTNESS_SCREENS_LABEL, L"IDS_BRIGHTNESS_SCREENS"},
        {IDC_BRIGHTNESS_PANEL, L"IDS_BRIGHTNESS_PANEL"},
        {IDC_BRIGHTNESS_MONITORS, L"IDS_BRIGHTNESS_MONITORS"},
        {IDC_BRIGHTNESS_POINTER, L"IDS_BRIGHTNESS_POINTER"},
        {IDC_BRIGHTNESS_STEP_LABEL, L"IDS_BRIGHTNESS_STEP"},
        {IDC_BRIGHTNESS_STEP_UNIT, L"IDS_BRIGHTNESS_PERCENT"},
        {IDC_BRIGHTNESS_SHOW_LEVEL, L"IDS_BRIGHTNESS_SHOW"},
        {IDC_BRIGHTNESS_HINT, L"IDS_BRIGHTNESS_HINT"},
        {IDOK, L"IDOK"},
        {IDCANCEL, L"IDCANCEL"},
    };
    for (const auto& text : texts) {
        EXPECT_EQ(Text(text.id), TextFor(text.key)) << text.id;
    }
    // The step: a numbers-only field with its up-down arrows, bound to it and to 1..50.
    HWND field = GetDlgItem(window_, IDC_BRIGHTNESS_STEP);
    HWND arrows = GetDlgItem(window_, IDC_BRIGHTNESS_STEP_UPDOWN);
    ASSERT_NE(arrows, nullptr);
    EXPECT_EQ(testsupport::ClassNameOf(arrows), L"msctls_updown32");
    EXPECT_NE(GetWindowLongW(field, GWL_STYLE) & ES_NUMBER, 0);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(arrows, UDM_GETBUDDY, 0, 0)), field);
    int low = 0, high = 0;
    SendMessageW(arrows, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 50);
    // The radio buttons are one group of three, the first starting it.
    for (int id : kScreenRadios) {
        EXPECT_EQ(GetWindowLongW(GetDlgItem(window_, id), GWL_STYLE) & BS_TYPEMASK, BS_AUTORADIOBUTTON) << id;
    }
    EXPECT_NE(GetWindowLongW(GetDlgItem(window_, IDC_BRIGHTNESS_PANEL), GWL_STYLE) & WS_GROUP, 0);
    EXPECT_EQ(GetWindowLongW(GetDlgItem(window_, IDC_BRIGHTNESS_MONITORS), GWL_STYLE) & WS_GROUP, 0);
    EXPECT_EQ(GetWindowLongW(GetDlgItem(window_, IDC_BRIGHTNESS_POINTER), GWL_STYLE) & WS_GROUP, 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(window_, IDC_BRIGHTNESS_MONITORS)) << "the focus on the chosen screens";
}

// What the dialog shows of each setting it is given, and what OK gives back untouched: the same.
TEST_F(BrightnessDialogTest, ShowsTheSettingsGivenAndOkUntouchedGivesThemBack) {
    const BrightnessSettings cases[] = {
        Settings(BrightnessScreens::Panel, 10, true),
        Settings(BrightnessScreens::PanelAndMonitors, 1, false),
        Settings(BrightnessScreens::PointerScreen, 50, true),
        Settings(BrightnessScreens::PanelAndMonitors, 33, true),
    };
    for (const BrightnessSettings& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<DWORD>(c.screens) << " " << c.stepPercent << " " << c.showLevel);
        Open(c);
        EXPECT_EQ(CheckedScreens(window_), static_cast<int>(c.screens));
        EXPECT_EQ(Text(IDC_BRIGHTNESS_STEP), std::to_wstring(c.stepPercent));
        EXPECT_EQ(IsDlgButtonChecked(window_, IDC_BRIGHTNESS_SHOW_LEVEL), c.showLevel ? BST_CHECKED : BST_UNCHECKED);
        Click(IDOK);
        ASSERT_FALSE(IsWindow(window_));
        EXPECT_EQ(dialog_->GetResult(), IDOK);
        ExpectSame(dialog_->GetBrightness(), c);
    }
}

// Each control changed on its own, then OK: that setting changes and the others stay.
TEST_F(BrightnessDialogTest, OkKeepsWhatEachControlWasSetTo) {
    const BrightnessSettings given = Settings(BrightnessScreens::Panel, 10, true);
    const struct {
        const char* what;
        std::function<void(HWND)> act;
        BrightnessSettings kept;
    } cases[] = {
        {"every external monitor", [](HWND d) { SendDlgItemMessageW(d, IDC_BRIGHTNESS_MONITORS, BM_CLICK, 0, 0); },
         Settings(BrightnessScreens::PanelAndMonitors, 10, true)},
        {"the pointer's screen", [](HWND d) { SendDlgItemMessageW(d, IDC_BRIGHTNESS_POINTER, BM_CLICK, 0, 0); },
         Settings(BrightnessScreens::PointerScreen, 10, true)},
        {"a typed step", [](HWND d) { SetDlgItemTextW(d, IDC_BRIGHTNESS_STEP, L"35"); },
         Settings(BrightnessScreens::Panel, 35, true)},
        {"a step with leading zeros", [](HWND d) { SetDlgItemTextW(d, IDC_BRIGHTNESS_STEP, L"005"); },
         Settings(BrightnessScreens::Panel, 5, true)},
        {"the level not shown", [](HWND d) { SendDlgItemMessageW(d, IDC_BRIGHTNESS_SHOW_LEVEL, BM_CLICK, 0, 0); },
         Settings(BrightnessScreens::Panel, 10, false)},
        // The up arrow twice and the down arrow once, as the arrow keys in the field do.
        {"the up-down arrows",
         [](HWND d) {
             HWND field = GetDlgItem(d, IDC_BRIGHTNESS_STEP);
             SetFocus(field);
             for (UINT key : {VK_UP, VK_UP, VK_DOWN}) {
                 SendMessageW(field, WM_KEYDOWN, key, 0);
                 SendMessageW(field, WM_KEYUP, key, 0xC0000000);
             }
         },
         Settings(BrightnessScreens::Panel, 11, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(given);
        c.act(window_);
        Pump();
        Click(IDOK);
        ASSERT_FALSE(IsWindow(window_));
        EXPECT_EQ(dialog_->GetResult(), IDOK);
        ExpectSame(dialog_->GetBrightness(), c.kept);
    }
}

// The up-down arrows stop at the range's ends.
TEST_F(BrightnessDialogTest, TheArrowsStopAtOneAndFifty) {
    for (const auto& [given, key, shown] : {std::tuple<DWORD, UINT, const wchar_t*>{50, VK_UP, L"50"},
                                            {1, VK_DOWN, L"1"}}) {
        SCOPED_TRACE(given);
        Open(Settings(BrightnessScreens::Panel, given, true));
        HWND field = GetDlgItem(window_, IDC_BRIGHTNESS_STEP);
        SetFocus(field);
        SendMessageW(field, WM_KEYDOWN, key, 0);
        SendMessageW(field, WM_KEYUP, key, 0xC0000000);
        Pump();
        EXPECT_EQ(Text(IDC_BRIGHTNESS_STEP), shown);
        Click(IDCANCEL);
    }
}

TEST_F(BrightnessDialogTest, CancelKeepsNothingChosen) {
    const BrightnessSettings given = Settings(BrightnessScreens::PointerScreen, 20, false);
    Open(given);
    SendDlgItemMessageW(window_, IDC_BRIGHTNESS_PANEL, BM_CLICK, 0, 0);
    Type(L"40");
    SendDlgItemMessageW(window_, IDC_BRIGHTNESS_SHOW_LEVEL, BM_CLICK, 0, 0);
    Click(IDCANCEL);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(dialog_->GetResult(), 0);
    ExpectSame(dialog_->GetBrightness(), given);
}

// A step outside 1..50, or anything but digits: OK says which range is allowed, stays open with the
// field focused and its text selected, and keeps nothing.
TEST_F(BrightnessDialogTest, AStepOutsideTheRangeIsRefusedWithTheRangeNamed) {
    const wchar_t* const cases[] = {L"0", L"51", L"", L"abc", L"-5", L"4294967306", L"\uFF15", L" 7", L"100"};
    const BrightnessSettings given = Settings(BrightnessScreens::Panel, 10, true);
    for (const wchar_t* typed : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(typed)));
        Open(given);
        SendDlgItemMessageW(window_, IDC_BRIGHTNESS_MONITORS, BM_CLICK, 0, 0);
        Type(typed);
        SetFocus(GetDlgItem(window_, IDC_BRIGHTNESS_MONITORS));
        {
            MessageBoxAnswer answer(window_, IDOK);
            Click(IDOK);
            EXPECT_EQ(answer.shown, 1);
            EXPECT_EQ(answer.text, RangeMessage(TextFor(L"IDS_BRIGHTNESS_RANGE")));
            EXPECT_EQ(answer.caption, TextFor(L"IDC_MSGBOX_TITLE"));
        }
        ASSERT_TRUE(IsWindow(window_)) << "the dialog ended with a refused step";
        HWND field = GetDlgItem(window_, IDC_BRIGHTNESS_STEP);
        EXPECT_EQ(GetFocus(), field);
        DWORD start = 0, end = 0;
        SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, static_cast<DWORD>(GetWindowTextLengthW(field)));
        ExpectSame(dialog_->GetBrightness(), given);
        Click(IDCANCEL);
    }
}

// The language's sentence before the range is shown as it stands: a "%" in it, or in the unit, is no
// format.
TEST_F(BrightnessDialogTest, TheRefusalShowsTheLanguagesTextsAsTheyStand) {
    const std::wstring sentence = L"Range %s %n %d %%:";
    testsupport::WriteUtf16File(settingsPath_, settingstest::SettingsFileText(0, {{L"IDS_BRIGHTNESS_RANGE", sentence},
                                                                                  {L"IDS_BRIGHTNESS_PERCENT", L"%n%s"}}));
    texts_ = std::make_unique<CTextMgr>(settingsPath_.c_str());
    program_ = std::make_unique<settings::CSettingsProgram>(GetModuleHandleW(nullptr), *texts_, settingsPath_.c_str(),
                                                            key_.SubKey().c_str(), programsKey_.c_str());
    Open(BrightnessSettings());
    Type(L"51");
    MessageBoxAnswer answer(window_, IDOK);
    Click(IDOK);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(answer.text, sentence + L"\r\n\r\n1 \u2013 50 %n%s");
}

// The main dialog's Brightness... button opens the dialog modally over the working settings; its OK
// gives them to the working settings, its Cancel changes nothing; the main dialog's OK writes them.
class MainBrightnessDialog : public settings::CMainDialog {
public:
    using CMainDialog::CMainDialog;

protected:
    INT_PTR RunAssignmentDialog(int) override { return 0; }
};

class MainDialogBrightness : public settingstest::MainDialogFixture<MainBrightnessDialog> {
protected:
    void SetUp() override {
        MainDialogFixture::SetUp();
        lstrcpynW(agentFiles_.AgentProgram, folder_.File(L"NoAgent.exe").c_str(), kTextChars);
        lstrcpynW(agentFiles_.DriverLibrary, folder_.File(L"NoLibrary.dll").c_str(), kTextChars);
    }
    void Open() {
        dialog_ = std::make_unique<MainBrightnessDialog>(*program_, &agentFiles_);
        window_ = dialog_->Create(GetModuleHandleW(nullptr), IDD_DIALOG1, nullptr);
        ASSERT_NE(window_, nullptr);
    }
    struct Shown {
        std::wstring caption;
        int screens = -1;
        std::wstring step;
        bool showLevel = false;
    };
    // Clicks Brightness...; once the dialog is up, what it shows is read, `act` works it, and `close`
    // ends it.
    Shown RunBrightness(const std::function<void(HWND)>& act, int close) {
        Shown shown;
        OwnedDialogWatcher watcher(window_, [&](HWND brightness) {
            shown.caption = testsupport::WindowTextOf(brightness);
            shown.screens = CheckedScreens(brightness);
            shown.step = TextOf(brightness, IDC_BRIGHTNESS_STEP);
            shown.showLevel = IsDlgButtonChecked(brightness, IDC_BRIGHTNESS_SHOW_LEVEL) == BST_CHECKED;
            act(brightness);
            PostMessageW(GetDlgItem(brightness, close), BM_CLICK, 0, 0);
        });
        Click(IDC_BRIGHTNESS);
        EXPECT_EQ(watcher.Seen(), 1) << "the brightness dialog opened once, owned by the main dialog";
        return shown;
    }
    static void ChooseAll(HWND brightness) {
        SendDlgItemMessageW(brightness, IDC_BRIGHTNESS_POINTER, BM_CLICK, 0, 0);
        SetDlgItemTextW(brightness, IDC_BRIGHTNESS_STEP, L"25");
        SendDlgItemMessageW(brightness, IDC_BRIGHTNESS_SHOW_LEVEL, BM_CLICK, 0, 0);
    }

    settings::AgentFiles agentFiles_;
};

TEST_F(MainDialogBrightness, TheButtonOpensTheDialogOverTheStoredSettingsAndItsOkSetsTheWorkingOnes) {
    key_.SetDword(kBrightnessScreensValue, 1);
    key_.SetDword(kBrightnessStepValue, 30);
    key_.SetDword(kShowBrightnessLevelValue, 0);
    Open();
    EXPECT_EQ(Text(IDC_BRIGHTNESS), TextFor(L"IDS_BRIGHTNESS_OPEN"));
    Shown shown = RunBrightness(ChooseAll, IDOK);
    EXPECT_EQ(shown.caption, TextFor(L"IDD_BRIGHTNESS"));
    EXPECT_EQ(shown.screens, 1);
    EXPECT_EQ(shown.step, L"30");
    EXPECT_FALSE(shown.showLevel);
    ExpectSame(dialog_->GetWorking().Brightness(), Settings(BrightnessScreens::PointerScreen, 25, true));
    // Opened again: the working settings; changed, then Cancel, keeps them.
    shown = RunBrightness(
        [](HWND brightness) {
            SendDlgItemMessageW(brightness, IDC_BRIGHTNESS_PANEL, BM_CLICK, 0, 0);
            SetDlgItemTextW(brightness, IDC_BRIGHTNESS_STEP, L"5");
        },
        IDCANCEL);
    EXPECT_EQ(shown.screens, 2);
    EXPECT_EQ(shown.step, L"25");
    EXPECT_TRUE(shown.showLevel);
    ExpectSame(dialog_->GetWorking().Brightness(), Settings(BrightnessScreens::PointerScreen, 25, true));
    // Nothing of it reaches the registry before the main dialog's OK.
    EXPECT_EQ(key_.Get(kBrightnessScreensValue).AsDword(), 1u);
    EXPECT_EQ(key_.Get(kBrightnessStepValue).AsDword(), 30u);
    EXPECT_EQ(key_.Get(kShowBrightnessLevelValue).AsDword(), 0u);
}

// A stored value that is not one the dialog can show (of another type or size, out of its range, all
// 32 bits compared) shows as its default: the built-in screen only, 10 %, the level shown.
TEST_F(MainDialogBrightness, AHostileStoredValueShowsAsItsDefault) {
    const DWORD big = 0x00010001;  // low 16 bits 1: a value read by its low bits only would pass
    const DWORD two = 2;
    const struct {
        const char* what;
        const wchar_t* name;
        DWORD type;
        const void* data;
        DWORD bytes;
    } cases[] = {
        {"screens 3", kBrightnessScreensValue, REG_DWORD, "\x03\0\0\0", 4},
        {"screens of every bit", kBrightnessScreensValue, REG_DWORD, "\xff\xff\xff\xff", 4},
        {"screens 0x10001", kBrightnessScreensValue, REG_DWORD, &big, 4},
        {"screens as text", kBrightnessScreensValue, REG_SZ, L"2", 4},
        {"screens as 8 bytes", kBrightnessScreensValue, REG_QWORD, "\x02\0\0\0\0\0\0\0", 8},
        {"screens as 2 bytes", kBrightnessScreensValue, REG_DWORD, &two, 2},
        {"screens as binary", kBrightnessScreensValue, REG_BINARY, &two, 4},
        {"step 0", kBrightnessStepValue, REG_DWORD, "\0\0\0\0", 4},
        {"step 51", kBrightnessStepValue, REG_DWORD, "\x33\0\0\0", 4},
        {"step 0x10001", kBrightnessStepValue, REG_DWORD, &big, 4},
        {"step as text", kBrightnessStepValue, REG_SZ, L"20", 6},
        {"level 2", kShowBrightnessLevelValue, REG_DWORD, &two, 4},
        {"level 0x10001", kShowBrightnessLevelValue, REG_DWORD, &big, 4},
        {"level as text", kShowBrightnessLevelValue, REG_SZ, L"0", 4},
        {"level as big-endian 0", kShowBrightnessLevelValue, REG_DWORD_BIG_ENDIAN, "\0\0\0\0", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const wchar_t* name : {kBrightnessScreensValue, kBrightnessStepValue, kShowBrightnessLevelValue}) {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, key_.SubKey().c_str(), name);
        }
        key_.SetRaw(c.name, c.type, c.data, c.bytes);
        Open();
        const Shown shown = RunBrightness([](HWND) {}, IDCANCEL);
        EXPECT_EQ(shown.screens, 0);
        EXPECT_EQ(shown.step, L"10");
        EXPECT_TRUE(shown.showLevel);
        DestroyWindow(window_);
    }
}

// The main dialog's OK writes the three settings as REG_DWORDs by their names once the brightness
// dialog's OK set them; without that, or after Cancel, it writes none of them, and a key without them
// stays without them. Restore Defaults leaves them as they are.
TEST_F(MainDialogBrightness, TheMainDialogsOkWritesTheSettingsTheDialogSet) {
    const struct {
        const char* what;
        bool opened;        // the brightness dialog opened
        int close;          // and closed so
        bool restoreFirst;  // Restore Defaults clicked after it, answered OK
        bool written;
    } cases[] = {
        {"never opened", false, 0, false, false},
        {"cancelled", true, IDCANCEL, false, false},
        {"OK", true, IDOK, false, true},
        {"OK, then Restore Defaults", true, IDOK, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const wchar_t* name : {kBrightnessScreensValue, kBrightnessStepValue, kShowBrightnessLevelValue}) {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, key_.SubKey().c_str(), name);
        }
        Open();
        if (c.opened) {
            RunBrightness(ChooseAll, c.close);
        }
        if (c.restoreFirst) {
            MessageBoxAnswer answer(window_, IDOK);
            Click(IDC_DEFAULT);
            EXPECT_EQ(answer.shown, 1);
            ExpectSame(dialog_->GetWorking().Brightness(), Settings(BrightnessScreens::PointerScreen, 25, false));
        }
        Click(IDOK);
        ASSERT_FALSE(IsWindow(window_)) << "the main dialog's OK did not end it";
        const auto screens = key_.Get(kBrightnessScreensValue);
        const auto step = key_.Get(kBrightnessStepValue);
        const auto level = key_.Get(kShowBrightnessLevelValue);
        EXPECT_EQ(screens.exists, c.written);
        EXPECT_EQ(step.exists, c.written);
        EXPECT_EQ(level.exists, c.written);
        if (c.written) {
            EXPECT_EQ(screens.type, static_cast<DWORD>(REG_DWORD));
            EXPECT_EQ(screens.AsDword(), 2u);
            EXPECT_EQ(step.type, static_cast<DWORD>(REG_DWORD));
            EXPECT_EQ(step.AsDword(), 25u);
            EXPECT_EQ(level.type, static_cast<DWORD>(REG_DWORD));
            EXPECT_EQ(level.AsDword(), 0u);
            // Saved and opened again: the dialog shows what was written.
            Open();
            const Shown shown = RunBrightness([](HWND) {}, IDCANCEL);
            EXPECT_EQ(shown.screens, 2);
            EXPECT_EQ(shown.step, L"25");
            EXPECT_FALSE(shown.showLevel);
            DestroyWindow(window_);
        }
    }
}

// The main dialog's Cancel writes nothing of what the brightness dialog set.
TEST_F(MainDialogBrightness, TheMainDialogsCancelWritesNothing) {
    key_.SetDword(kBrightnessStepValue, 40);
    Open();
    RunBrightness(ChooseAll, IDOK);
    Click(IDCANCEL);
    ASSERT_FALSE(IsWindow(window_));
    EXPECT_FALSE(key_.Get(kBrightnessScreensValue).exists);
    EXPECT_EQ(key_.Get(kBrightnessStepValue).AsDword(), 40u);
    EXPECT_FALSE(key_.Get(kShowBrightnessLevelValue).exists);
}

}  // namespace
