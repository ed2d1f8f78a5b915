// The settings program's three dialogs in every shipped language, measured at the display scale this
// process started with. A process keeps the scale it started at, so settings_dpi_tests runs this
// program once per scale (DpiTests.cpp); it is not a CTest test of its own. The scale the process must
// have comes in SENTREL_TEST_DPI.
// The per-monitor scale functions of Windows 10, which Wine has; the programs look them up at run time.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "AddProgramDialog.h"
#include "AdvancedDialog.h"
#include "AssignmentDialog.h"
#include "CcHandles.h"
#include "CcMemory.h"
#include "DpiLayout.h"
#include "MainDialog.h"
#include "SettingsProgram.h"
#include "TestSupport.h"
#include "TextKeys.h"
#include "BrightnessDialog.h"
#include "TimingDialog.h"
#include "resource.h"

namespace {

UINT ExpectedDpi() {
    wchar_t text[16] = L"";
    return GetEnvironmentVariableW(L"SENTREL_TEST_DPI", text, 16) ? static_cast<UINT>(_wtoi(text)) : 0;
}

// The shipped language files, as the build installs them beside the program.
const wchar_t* const kShippedLanguages[] = {L"English", L"German", L"Japanese"};

// The languages to measure: every shipped one, or the one named in SENTREL_TEST_LANGUAGES (the run under a
// Japanese system locale measures the language such a system shows).
std::vector<const wchar_t*> LanguagesToCheck() {
    wchar_t only[32] = L"";
    GetEnvironmentVariableW(L"SENTREL_TEST_LANGUAGES", only, 32);
    std::vector<const wchar_t*> languages;
    for (const wchar_t* language : kShippedLanguages) {
        if (!only[0] || lstrcmpiW(only, language) == 0) {
            languages.push_back(language);
        }
    }
    EXPECT_FALSE(languages.empty()) << "no shipped language is named " << dpilayout::Utf8(only);
    return languages;
}

// The settings program in one language over a private settings key, its records at their defaults.
class LanguageProgram {
public:
    explicit LanguageProgram(const wchar_t* language)
        : path_(testsupport::SuiteBinPath(std::wstring(language) + L"\\ShortcutButton.ini")),
          texts_(path_.c_str()),
          program_(GetModuleHandleW(nullptr), texts_, path_.c_str(), key_.SubKey().c_str()) {
        program_.GetStore().LoadButtonConfigs(records_);
    }
    settings::CSettingsProgram& Get() { return program_; }
    // The stored records at their defaults, which the assignment dialogs start from.
    const ButtonConfig& Record(int index) const { return records_[index]; }
    bool HasFile() const { return GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES; }
    // Sets a held or double gesture of `button` in the settings key: a program with that explanation.
    void SetGesture(int button, const wchar_t* gesture, const wchar_t* explanation) {
        const std::wstring prefix = L"Btn" + std::to_wstring(button) + gesture;
        testsupport::SetKeyDword(key_.SubKey(), (prefix + L"EnableButton").c_str(), 1);
        testsupport::SetKeyDword(key_.SubKey(), (prefix + L"EnableAction").c_str(), 0);
        testsupport::SetKeyString(key_.SubKey(), (prefix + L"Program").c_str(), L"C:\\Apps\\Tool.exe");
        testsupport::SetKeyString(key_.SubKey(), (prefix + L"Explanation").c_str(), explanation);
    }

private:
    testsupport::TestRegistryKey key_;
    std::wstring path_;
    CTextMgr texts_;
    settings::CSettingsProgram program_;
    ButtonConfig records_[kButtonCount] = {};
};

// The main dialog with its run-time controls, which neither start nor find an agent.
class QuietMainDialog : public settings::CMainDialog {
public:
    QuietMainDialog(settings::CSettingsProgram& program, const settings::AgentFiles& agentFiles)
        : CMainDialog(program, &agentFiles) {}

protected:
    INT_PTR RunAssignmentDialog(int) override { return 0; }
};

// Bitmap `bitmapId` of this program drawn at `width` by `height`, reduced by averaging or stretched as GDI
// does by default: what the picture's control would show from that source.
std::vector<BYTE> DrawnFrom(int bitmapId, LONG width, LONG height, bool averaged) {
    CcBitmapHandle loaded(static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_LOADTRANSPARENT)));
    BITMAP size = {};
    CcBitmap source;
    CcBitmap drawn;
    if (!loaded || !GetObjectW(loaded.Get(), sizeof size, &size) ||
        !source.CreateFromBitmapHandle(loaded.Get(), size.bmWidth, size.bmHeight) || !drawn.CreateDrawable(width, height)) {
        return {};
    }
    if (averaged) {
        SetStretchBltMode(drawn.DeviceContext(), HALFTONE);
        SetBrushOrgEx(drawn.DeviceContext(), 0, 0, nullptr);
    }
    StretchDIBits(drawn.DeviceContext(), 0, 0, width, height, 0, 0, size.bmWidth, size.bmHeight, source.Bits(),
                  reinterpret_cast<BITMAPINFO*>(source.InfoHeader()), DIB_RGB_COLORS, SRCCOPY);
    GdiFlush();
    return std::vector<BYTE>(drawn.Bits(), drawn.Bits() + drawn.ImageSize());
}

std::string Report(const std::vector<std::wstring>& problems) {
    std::string text;
    for (const std::wstring& problem : problems) {
        text += dpilayout::Utf8(problem) + "\n";
    }
    return text;
}

class DpiLayoutAtThisScale : public testing::Test {
protected:
    void SetUp() override {
        dpi_ = ExpectedDpi();
        ASSERT_NE(dpi_, 0u) << "SENTREL_TEST_DPI is not set: this program is run by settings_dpi_tests";
        // The prefix's scale took: the process and its windows are at it (Wine makes every process
        // per-monitor aware; on Windows the manifest does).
        ASSERT_EQ(GetDpiForSystem(), dpi_);
    }
    // The dialog is at the process's scale and shows every text whole, no control over another.
    // `texts`: controls that must be among those measured (the measure skips no text it should see).
    void CheckDialog(HWND dialog, const char* what, std::initializer_list<int> texts) {
        SCOPED_TRACE(what);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(GetDpiForWindow(dialog), dpi_);
        std::vector<int> measured;
        const std::vector<std::wstring> cut = dpilayout::TextsThatDoNotFit(dialog, &measured);
        EXPECT_TRUE(cut.empty()) << Report(cut);
        for (int id : texts) {
            EXPECT_NE(std::find(measured.begin(), measured.end(), id), measured.end()) << "control " << id;
        }
        const std::vector<std::wstring> overlaps = dpilayout::OverlappingControls(dialog);
        EXPECT_TRUE(overlaps.empty()) << Report(overlaps);
    }
    // The views' image lists hold icons of the scale's sizes (the shell's at that size), not 32 and 16
    // pixel images drawn larger.
    void ExpectIconsAtThisScale(HWND dialog) {
        struct Images {
            const char* what;
            HIMAGELIST list;
            int metric;
        };
        HWND list = GetDlgItem(dialog, IDC_ENTRY_LIST);
        HWND tree = GetDlgItem(dialog, IDC_ENTRY_TREE);
        const Images images[] = {
            {"large icons", reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0)),
             SM_CXICON},
            {"small icons", reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0)),
             SM_CXSMICON},
            {"tree", reinterpret_cast<HIMAGELIST>(SendMessageW(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0)), SM_CXSMICON},
        };
        for (const Images& image : images) {
            SCOPED_TRACE(image.what);
            ASSERT_NE(image.list, nullptr);
            int width = 0;
            int height = 0;
            ImageList_GetIconSize(image.list, &width, &height);
            EXPECT_EQ(width, GetSystemMetricsForDpi(image.metric, dpi_));
            EXPECT_EQ(height, GetSystemMetricsForDpi(image.metric + 1, dpi_));
        }
    }
    // The entries of drop-down list `id`, which the measure of the texts does not read, fit beside its
    // drop-down button; it has `count` of them.
    void ExpectEntriesFit(HWND dialog, int id, int count) {
        SCOPED_TRACE(testing::Message() << "the entries of control " << id);
        HWND choice = GetDlgItem(dialog, id);
        ASSERT_NE(choice, nullptr);
        RECT room = {};
        GetClientRect(choice, &room);
        const int textRoom = room.right - GetSystemMetricsForDpi(SM_CXVSCROLL, dpi_) - MulDiv(6, static_cast<int>(dpi_), 96);
        HDC dc = GetDC(choice);
        HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(choice, WM_GETFONT, 0, 0)));
        const int entries = static_cast<int>(SendMessageW(choice, CB_GETCOUNT, 0, 0));
        EXPECT_EQ(entries, count);
        for (int entry = 0; entry < entries; ++entry) {
            wchar_t text[256] = L"";
            SendMessageW(choice, CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(text));
            SIZE size = {};
            GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
            EXPECT_LE(size.cx, textRoom) << dpilayout::Utf8(text);
        }
        SelectObject(dc, previous);
        ReleaseDC(choice, dc);
    }
    UINT dpi_ = 0;
    testsupport::TempDir folder_;
};

TEST_F(DpiLayoutAtThisScale, TheMainDialogShowsItsTextsWholeAndItsButtonsBesideTheirSquares) {
    for (const wchar_t* language : LanguagesToCheck()) {
        SCOPED_TRACE(dpilayout::Utf8(language));
        LanguageProgram program(language);
        ASSERT_TRUE(program.HasFile());
        // The library present and no agent running: the status line offers the agent's start button.
        settings::AgentFiles agentFiles;
        lstrcpynW(agentFiles.AgentProgram, folder_.File(L"NoAgent.exe").c_str(), kTextChars);
        lstrcpynW(agentFiles.DriverLibrary, testsupport::SimPath(L"tpadapi\\complete\\TpadApi.dll").c_str(),
                  kTextChars);
        // Every row names its held and double gestures on its second line.
        for (int button = 1; button <= kButtonCount; ++button) {
            program.SetGesture(button, L"Long", L"Screen snip");
            program.SetGesture(button, L"Double", L"Notepad");
        }
        QuietMainDialog dialog(program.Get(), agentFiles);
        HWND window = dialog.Create(GetModuleHandleW(nullptr), IDD_DIALOG1, nullptr);
        CheckDialog(window, "main dialog",
                    {IDC_STATIC_EXPLANATION1, IDC_STATIC_EXPLANATION2, IDC_STATIC_EXPLANATION3, IDC_BUTTON1,
                     IDC_BUTTON5, IDC_SETTING_STATUS, IDC_SETTING_EXPLANATION, IDC_CHECK1, IDC_CHECK5, IDC_ITEM1_ACTION,
                     IDC_ITEM5_EXPLANATION, IDC_CHECK_SOUND_MODE_SET, IDC_DEFAULT, IDOK, IDCANCEL, IDC_EXPORT,
                     IDC_IMPORT, IDC_AGENT_STATUS, IDC_START_AGENT, IDC_PROGRAMS_LABEL, IDC_ADD_PROGRAM,
                     IDC_REMOVE_PROGRAM, IDC_GESTURES1, IDC_GESTURES5, IDC_TIMING, IDC_BRIGHTNESS});
        if (!window) {
            continue;
        }
        // The status line, its start button, Export, Import, Timing... and Brightness... are made at run
        // time: they are measured too.
        for (int id : {IDC_AGENT_STATUS, IDC_START_AGENT, IDC_EXPORT, IDC_IMPORT, IDC_TIMING, IDC_BRIGHTNESS}) {
            EXPECT_NE(GetDlgItem(window, id), nullptr) << id;
        }
        const std::vector<std::wstring> astray = dpilayout::ButtonsAwayFromTheirSquares(window);
        EXPECT_TRUE(astray.empty()) << Report(astray);
        // The state without the logon start, which needs a running agent: its line and its button in the
        // start button's place, as the dialog shows them then.
        ShowWindow(GetDlgItem(window, IDC_START_AGENT), SW_HIDE);
        ShowWindow(GetDlgItem(window, IDC_RESTORE_LOGON_START), SW_SHOWNA);
        program.Get().SetItemText(window, IDC_AGENT_STATUS, textkey::kAgentNoLogonStart);
        CheckDialog(window, "main dialog without the logon start", {IDC_AGENT_STATUS, IDC_RESTORE_LOGON_START});
        // A program's buttons: the rows' own-setting boxes show, and the rows that follow all programs say so.
        ASSERT_TRUE(dialog.GetWorking().Programs().Add(L"notepad.exe"));
        ASSERT_TRUE(dialog.ShowProgram(L"notepad.exe"));
        // Beside each own-setting box, the gestures of the general setting it follows.
        CheckDialog(window, "main dialog showing a program's buttons",
                    {IDC_OWN1, IDC_OWN5, IDC_ITEM1_EXPLANATION, IDC_PROGRAMS_LABEL, IDC_GESTURES1, IDC_GESTURES5});
        // The picture is drawn from a source at least as large as the control: never an enlarged image.
        const DevicePicture& picture = dialog.GetDevicePicture();
        RECT client = {};
        GetClientRect(GetDlgItem(window, IDC_DEVICE_PICTURE), &client);
        EXPECT_GE(picture.SourceWidth, client.right);
        EXPECT_GE(picture.SourceHeight, client.bottom);
        ASSERT_NE(picture.Cache.InfoHeader(), nullptr);
        EXPECT_EQ(picture.Cache.InfoHeader()->biWidth, client.right);
        if (client.right > 193) {
            // The drawn pixels are those of the large drawing reduced, not of bitmap 131 enlarged.
            const std::vector<BYTE> drawn(picture.Cache.Bits(), picture.Cache.Bits() + picture.Cache.ImageSize());
            EXPECT_TRUE(drawn == DrawnFrom(IDB_DEVICE_PICTURE_LARGE, client.right, client.bottom, true));
            EXPECT_FALSE(drawn == DrawnFrom(IDB_DEVICE_PICTURE, client.right, client.bottom, false));
        }
        DestroyWindow(window);
    }
}

TEST_F(DpiLayoutAtThisScale, TheAssignmentDialogShowsItsTextsWholeInEveryView) {
    for (const wchar_t* language : LanguagesToCheck()) {
        SCOPED_TRACE(dpilayout::Utf8(language));
        LanguageProgram program(language);
        ASSERT_TRUE(program.HasFile());
        program.Get().GetCatalogue().ScanStartMenuEntries();
        // Button 1 in each view style, in the application mode (the views shown) and the keyboard-event mode.
        for (int style = 0; style <= 2; ++style) {
            for (int action = 0; action <= 1; ++action) {
                ButtonConfig record = program.Record(0);
                record.EnableButton = 1;
                record.EnableAction = action;
                record.ViewStyle = style;
                settings::CAssignmentDialog dialog(program.Get(), 1, record, true);  // with its labels, as shown
                HWND window = dialog.Create(GetModuleHandleW(nullptr), IDD_ASSIGNMENT, nullptr);
                CheckDialog(window,
                            dpilayout::Utf8(L"assignment dialog, view style " + std::to_wstring(style) + L", action " +
                                            std::to_wstring(action))
                                .c_str(),
                            {IDC_ASSIGNMENT_HEADING, IDC_GESTURE_LABEL, IDC_ASSIGNMENT_EXPLANATION_LABEL,
                             IDC_ASSIGNMENT_RADIO_KBEVENT,
                             IDC_ASSIGNMENT_RADIO_APP, IDC_ASSIGNMENT_KBEVENT_LABEL, IDC_ASSIGNMENT_ENTRIES_LABEL,
                             IDC_ASSIGNMENT_CHG_VIEWSTYLE, IDC_ASSIGNMENT_CMDLINE_LABEL, IDC_IFRUNNING_LABEL, IDOK,
                             IDCANCEL});
                if (window && action == 0) {
                    ExpectEntriesFit(window, IDC_IFRUNNING_CHOICE, 3);
                }
                if (window) {
                    ExpectIconsAtThisScale(window);
                    DestroyWindow(window);
                }
            }
        }
        // The held and the double gesture shown, with their box, in a keyboard event's dialog (the press's
        // choice passes its check when the dialog leaves it).
        for (const Gesture gesture : {Gesture::Long, Gesture::Double}) {
            ButtonConfig record = program.Record(0);
            record.EnableButton = 1;
            record.EnableAction = 1;
            settings::CAssignmentDialog dialog(program.Get(), 1, record, true);
            HWND window = dialog.Create(GetModuleHandleW(nullptr), IDD_ASSIGNMENT, nullptr);
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(dialog.ShowGesture(gesture));
            CheckDialog(window, gesture == Gesture::Long ? "assignment dialog, held down" : "assignment dialog, pressed twice",
                        {IDC_GESTURE_LABEL, IDC_GESTURE_SET, IDC_ASSIGNMENT_EXPLANATION_LABEL, IDC_ASSIGNMENT_RADIO_APP,
                         IDC_ASSIGNMENT_CMDLINE_LABEL, IDC_IFRUNNING_LABEL, IDOK, IDCANCEL});
            // The choice's entries, which the measure above does not read, fit beside its drop-down button.
            ExpectEntriesFit(window, IDC_GESTURE_CHOICE, kGestureCount);
            DestroyWindow(window);
        }
        // The key combination's controls, in the place of the views, with the longest names checked.
        {
            ButtonConfig record = program.Record(0);
            record.EnableButton = 1;
            record.EnableAction = 1;
            lstrcpynW(record.Keys, L"Ctrl+Shift+Alt+Win+BrowserForward", kTextChars);
            settings::CAssignmentDialog dialog(program.Get(), 1, record, true);
            HWND window = dialog.Create(GetModuleHandleW(nullptr), IDD_ASSIGNMENT, nullptr);
            CheckDialog(window, "assignment dialog, other key combination",
                        {IDC_ASSIGNMENT_KBEVENT_LABEL, IDC_KEYS_CTRL, IDC_KEYS_SHIFT, IDC_KEYS_ALT, IDC_KEYS_WIN,
                         IDC_KEYS_KEY_LABEL, IDC_KEYS_PRESS_LABEL, IDC_KEYS_SHOWN_LABEL, IDOK, IDCANCEL});
            if (window) {
                DestroyWindow(window);
            }
        }
        program.Get().GetCatalogue().ClearCatalogue();
    }
}

TEST_F(DpiLayoutAtThisScale, TheAdvancedDialogShowsItsTextsWhole) {
    for (const wchar_t* language : LanguagesToCheck()) {
        SCOPED_TRACE(dpilayout::Utf8(language));
        LanguageProgram program(language);
        ASSERT_TRUE(program.HasFile());
        settings::CAdvancedDialog dialog(program.Get(), L"\"C:\\Program Files\\Tool\\Tool.exe\" --now", L"C:\\Work");
        HWND window = dialog.Create(GetModuleHandleW(nullptr), IDD_ADVANCED, nullptr);
        CheckDialog(window, "advanced dialog", {IDC_ADVANCED_CMDLINE_LABEL, IDC_ADVANCED_CURRENT_DIR_LABEL, IDC_ADVANCED_BROWSE, IDOK, IDCANCEL});
        if (window) {
            DestroyWindow(window);
        }
    }
}

// The timing dialog with no agent to ask for reports.
class NoAgentTimingDialog : public settings::CTimingDialog {
public:
    explicit NoAgentTimingDialog(settings::CSettingsProgram& program) : CTimingDialog(program, GestureTimings()) {}

protected:
    HWND FindAgentWindow() override { return nullptr; }
};

TEST_F(DpiLayoutAtThisScale, TheTimingDialogShowsItsTextsWhole) {
    for (const wchar_t* language : LanguagesToCheck()) {
        SCOPED_TRACE(dpilayout::Utf8(language));
        LanguageProgram program(language);
        ASSERT_TRUE(program.HasFile());
        NoAgentTimingDialog dialog(program.Get());
        HWND window = dialog.Create(GetModuleHandleW(nullptr), IDD_TIMING, nullptr);
        CheckDialog(window, "timing dialog",
                    {IDC_TIMING_EXPLANATION, IDC_TIMING_LONG_LABEL, IDC_TIMING_LONG_UNIT, IDC_TIMING_DOUBLE_LABEL,
                     IDC_TIMING_DOUBLE_UNIT, IDC_TIMING_DEFAULT, IDC_TIMING_TRY_LABEL, IDC_TIMING_HINT, IDOK, IDCANCEL});
        if (window) {
            DestroyWindow(window);
        }
    }
}

TEST_F(DpiLayoutAtThisScale, TheBrightnessDialogShowsItsTextsWhole) {
    for (const wchar_t* language : LanguagesToCheck()) {
        SCOPED_TRACE(dpilayout::Utf8(language));
        LanguageProgram program(language);
        ASSERT_TRUE(program.HasFile());
        settings::CBrightnessDialog dialog(program.Get(), BrightnessSettings());
        HWND window = dialog.Create(GetModuleHandleW(nullptr), IDD_BRIGHTNESS, nullptr);
        CheckDialog(window, "brightness dialog",
                    {IDC_BRIGHTNESS_EXPLANATION, IDC_BRIGHTNESS_SCREENS_LABEL, IDC_BRIGHTNESS_PANEL,
                     IDC_BRIGHTNESS_MONITORS, IDC_BRIGHTNESS_POINTER, IDC_BRIGHTNESS_STEP_LABEL, IDC_BRIGHTNESS_STEP_UNIT,
                     IDC_BRIGHTNESS_SHOW_LEVEL, IDC_BRIGHTNESS_HINT, IDOK, IDCANCEL});
        if (window) {
            DestroyWindow(window);
        }
    }
}

TEST_F(DpiLayoutAtThisScale, TheAddProgramDialogShowsItsTextsWhole) {
    for (const wchar_t* language : LanguagesToCheck()) {
        SCOPED_TRACE(dpilayout::Utf8(language));
        LanguageProgram program(language);
        ASSERT_TRUE(program.HasFile());
        settings::CAddProgramDialog dialog(program.Get());
        HWND window = dialog.Create(GetModuleHandleW(nullptr), IDD_ADD_PROGRAM, nullptr);
        CheckDialog(window, "add program dialog", {IDC_ADD_PROGRAM_LIST_LABEL, IDC_ADD_PROGRAM_BROWSE, IDOK, IDCANCEL});
        if (window) {
            // The list's column headers, whole.
            HWND header = ListView_GetHeader(GetDlgItem(window, IDC_ADD_PROGRAM_LIST));
            for (int column = 0; column < 2; ++column) {
                wchar_t text[256] = L"";
                HDITEMW item = {};
                item.mask = HDI_TEXT | HDI_WIDTH;
                item.pszText = text;
                item.cchTextMax = 256;
                ASSERT_TRUE(Header_GetItem(header, column, &item));
                HDC dc = GetDC(header);
                HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(header, WM_GETFONT, 0, 0)));
                SIZE size = {};
                GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
                SelectObject(dc, previous);
                ReleaseDC(header, dc);
                EXPECT_LT(size.cx, item.cxy) << "column " << column << " " << dpilayout::Utf8(text);
            }
            DestroyWindow(window);
        }
    }
}

}  // namespace

namespace {

// What the system would suggest for a move to a monitor of scale `to`: the window moved a little and
// scaled by to / from.
RECT SuggestedRect(HWND window, UINT from, UINT to) {
    RECT frame = {};
    GetWindowRect(window, &frame);
    const int width = MulDiv(frame.right - frame.left, static_cast<int>(to), static_cast<int>(from));
    const int height = MulDiv(frame.bottom - frame.top, static_cast<int>(to), static_cast<int>(from));
    return RECT{frame.left + 10, frame.top + 20, frame.left + 10 + width, frame.top + 20 + height};
}

// Also handles what the dialog posted to itself for after the dialog manager's own handling.
void SendDpiChanged(HWND window, UINT dpi, const RECT& suggested) {
    RECT copy = suggested;
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&copy));
    MSG message = {};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void ExpectWindowAt(HWND window, const RECT& wanted) {
    RECT frame = {};
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.left, wanted.left);
    EXPECT_EQ(frame.top, wanted.top);
    EXPECT_EQ(frame.right, wanted.right);
    EXPECT_EQ(frame.bottom, wanted.bottom);
}

int IconWidth(HICON icon) {
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info)) {
        return 0;
    }
    BITMAP bitmap = {};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor) {
        DeleteObject(info.hbmColor);
    }
    if (info.hbmMask) {
        DeleteObject(info.hbmMask);
    }
    return bitmap.bmWidth;
}

// WM_DPICHANGED, which Wine never sends (one scale for all monitors), sent as Windows sends it when the
// window moves to a monitor of another scale.
TEST_F(DpiLayoutAtThisScale, AMoveToAnotherScaleRemakesWhatTheSystemDoesNotScale) {
    const UINT other = dpi_ == 192 ? 120 : 192;
    LanguageProgram program(L"English");
    ASSERT_TRUE(program.HasFile());
    {
        SCOPED_TRACE("main dialog");
        settings::AgentFiles agentFiles;
        lstrcpynW(agentFiles.AgentProgram, folder_.File(L"NoAgent.exe").c_str(), kTextChars);
        lstrcpynW(agentFiles.DriverLibrary, folder_.File(L"NoLibrary.dll").c_str(), kTextChars);
        QuietMainDialog dialog(program.Get(), agentFiles);
        HWND window = dialog.Create(GetModuleHandleW(nullptr), IDD_DIALOG1, nullptr);
        ASSERT_NE(window, nullptr);
        const RECT suggested = SuggestedRect(window, dpi_, other);
        // The system scales the template's controls (per-monitor v2): the picture's control grows with them.
        HWND picture = GetDlgItem(window, IDC_DEVICE_PICTURE);
        RECT client = {};
        GetClientRect(picture, &client);
        const int width = MulDiv(client.right, static_cast<int>(other), static_cast<int>(dpi_));
        const int height = MulDiv(client.bottom, static_cast<int>(other), static_cast<int>(dpi_));
        SetWindowPos(picture, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SendDpiChanged(window, other, suggested);
        ExpectWindowAt(window, suggested);
        const DevicePicture& made = dialog.GetDevicePicture();
        ASSERT_NE(made.Cache.InfoHeader(), nullptr);
        EXPECT_EQ(made.Cache.InfoHeader()->biWidth, width);
        EXPECT_EQ(made.Cache.InfoHeader()->biHeight, height);
        EXPECT_GE(made.SourceWidth, width);
        EXPECT_EQ(made.Control, picture) << "the picture is painted by its procedure still";
        EXPECT_EQ(IconWidth(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0))),
                  GetSystemMetricsForDpi(SM_CXICON, other));
        EXPECT_EQ(IconWidth(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0))),
                  GetSystemMetricsForDpi(SM_CXSMICON, other));
        DestroyWindow(window);
    }
    {
        SCOPED_TRACE("assignment dialog");
        program.Get().GetCatalogue().ScanStartMenuEntries();
        ButtonConfig record = program.Record(0);
        record.EnableButton = 1;
        record.EnableAction = 0;
        record.ViewStyle = 0;
        settings::CAssignmentDialog dialog(program.Get(), 1, record, true);
        HWND window = dialog.Create(GetModuleHandleW(nullptr), IDD_ASSIGNMENT, nullptr);
        ASSERT_NE(window, nullptr);
        const RECT suggested = SuggestedRect(window, dpi_, other);
        SendDpiChanged(window, other, suggested);
        ExpectWindowAt(window, suggested);
        const UINT before = dpi_;
        dpi_ = other;  // the image lists are measured against the new scale
        ExpectIconsAtThisScale(window);
        dpi_ = before;
        HWND list = GetDlgItem(window, IDC_ENTRY_LIST);
        HIMAGELIST large = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
        EXPECT_EQ(large, dialog.GetLargeImages());
        EXPECT_GE(ImageList_GetImageCount(large), static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)));
        DestroyWindow(window);
        program.Get().GetCatalogue().ClearCatalogue();
    }
    {
        SCOPED_TRACE("advanced dialog");
        settings::CAdvancedDialog dialog(program.Get(), L"Tool.exe", L"C:\\Work");
        HWND window = dialog.Create(GetModuleHandleW(nullptr), IDD_ADVANCED, nullptr);
        ASSERT_NE(window, nullptr);
        const RECT suggested = SuggestedRect(window, dpi_, other);
        SendDpiChanged(window, other, suggested);
        ExpectWindowAt(window, suggested);
        DestroyWindow(window);
    }
}

}  // namespace

namespace {

// The measure itself, on controls made to fit or not: what it reports, and what it lets pass.
TEST(DpiLayoutMeasure, FindsTextsCutByTheirControlsAndControlsOverEachOther) {
    struct Case {
        const char* what;
        const wchar_t* className;
        DWORD style;
        const wchar_t* text;
        int width, height;  // in pixels at 96 DPI, scaled to the process's scale
        bool cut;
    };
    const wchar_t* const longText = L"A label far too long for the little room its control gives it";
    const Case cases[] = {
        {"static with room", L"Static", SS_LEFT, L"Short", 200, 20, false},
        {"static too narrow for a word", L"Static", SS_LEFT, L"Unbreakableword", 30, 60, true},
        {"wrapping static too low", L"Static", SS_LEFT, longText, 120, 14, true},
        {"wrapping static high enough", L"Static", SS_LEFT, longText, 120, 120, false},
        {"one-line static too narrow", L"Static", SS_LEFTNOWORDWRAP, longText, 120, 120, true},
        {"vertically centred: one line", L"Static", SS_LEFT | SS_CENTERIMAGE, longText, 120, 120, true},
        {"ellipsis: cut on purpose", L"Static", SS_LEFT | SS_ENDELLIPSIS, longText, 120, 20, false},
        {"ellipsis too low for its line", L"Static", SS_LEFT | SS_ENDELLIPSIS, longText, 120, 4, true},
        {"push button with room", L"Button", BS_PUSHBUTTON, L"OK", 75, 23, false},
        {"push button too narrow", L"Button", BS_PUSHBUTTON, L"Restore the defaults", 60, 23, true},
        {"check box: the text alone fits, not with the box", L"Button", BS_AUTOCHECKBOX, L"Sound", 0, 20, true},
        {"check box with room", L"Button", BS_AUTOCHECKBOX, L"Sound", 120, 20, false},
        {"radio button too narrow", L"Button", BS_AUTORADIOBUTTON, longText, 120, 20, true},
    };
    const UINT dpi = GetDpiForSystem();
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        HWND host = CreateWindowExW(0, L"#32770", L"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        HFONT font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        HWND control = CreateWindowExW(0, item.className, item.text, WS_CHILD | WS_VISIBLE | item.style, 10, 10, 10, 10,
                                       host, reinterpret_cast<HMENU>(static_cast<INT_PTR>(500)), nullptr, nullptr);
        ASSERT_NE(control, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        int width = MulDiv(item.width, static_cast<int>(dpi), 96);
        if (item.width == 0) {
            // Just as wide as the text: the box does not fit beside it.
            HDC dc = GetDC(control);
            HGDIOBJ previous = SelectObject(dc, font);
            SIZE size = {};
            GetTextExtentPoint32W(dc, item.text, lstrlenW(item.text), &size);
            SelectObject(dc, previous);
            ReleaseDC(control, dc);
            width = size.cx + 1;
        }
        SetWindowPos(control, nullptr, 10, 10, width, MulDiv(item.height, static_cast<int>(dpi), 96),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(dpilayout::TextsThatDoNotFit(host).size(), item.cut ? 1u : 0u);
        EXPECT_TRUE(dpilayout::OverlappingControls(host).empty());
        // A second control half over the first.
        HWND over = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 10 + width / 2, 10, width, 10, host,
                                    nullptr, nullptr, nullptr);
        ASSERT_NE(over, nullptr);
        EXPECT_EQ(dpilayout::OverlappingControls(host).size(), 1u);
        // Hidden, it is not on the screen and overlaps nothing.
        ShowWindow(over, SW_HIDE);
        EXPECT_TRUE(dpilayout::OverlappingControls(host).empty());
        DestroyWindow(host);
    }
}

}  // namespace
