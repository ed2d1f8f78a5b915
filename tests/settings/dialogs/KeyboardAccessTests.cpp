// The settings program's dialogs worked with the keyboard alone and named for screen readers, in every
// shipped language: the mnemonics that the language files mark, the labels before the input controls (by
// which the platform names them), Enter and Escape, the focus cues, the keys in the views, and the names
// that Active Accessibility reads.
//
// Each dialog is created in this process from its real template, as the program shows it (the main
// dialog with its run-time controls, the assignment dialog with its labels), over the real language file of each
// folder that Language.ini names and a private settings key; keys reach it through IsDialogMessageW, the
// dialog manager's own handling of a key message.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AddProgramDialog.h"
#include "AdvancedDialog.h"
#include "AssignmentDialog.h"
#include "CcHandles.h"
#include "MainDialog.h"
#include "SettingsTestSupport.h"
#include "StartMenuFixture.h"
#include "TestSupport.h"
#include "TextKeys.h"
#include "TextMgr.h"
#include "BrightnessDialog.h"
#include "TimingDialog.h"
#include "resource.h"

namespace {

using settingstest::Mnemonics;
using settingstest::WithoutMnemonics;

// The language folders that Language.ini beside the programs names, each once.
std::vector<std::wstring> LanguageFolders() {
    const std::wstring index = testsupport::SuiteBinPath(L"Language.ini");
    std::vector<wchar_t> keys(65536);
    const DWORD length = GetPrivateProfileStringW(L"Folder", nullptr, L"", keys.data(),
                                                  static_cast<DWORD>(keys.size()), index.c_str());
    std::vector<std::wstring> folders;
    for (DWORD at = 0; at < length && keys[at];) {
        const std::wstring key(keys.data() + at);
        at += static_cast<DWORD>(key.size()) + 1;
        wchar_t folder[MAX_PATH] = L"";
        GetPrivateProfileStringW(L"Folder", key.c_str(), L"", folder, MAX_PATH, index.c_str());
        bool known = !folder[0];
        for (const std::wstring& seen : folders) {
            known = known || lstrcmpiW(seen.c_str(), folder) == 0;
        }
        if (!known) {
            folders.push_back(folder);
        }
    }
    return folders;
}

bool IsInputControl(HWND window) {
    const std::wstring name = testsupport::ClassNameOf(window);
    return lstrcmpiW(name.c_str(), L"Edit") == 0 || lstrcmpiW(name.c_str(), L"ComboBox") == 0 ||
           lstrcmpiW(name.c_str(), WC_COMBOBOXEXW) == 0 || lstrcmpiW(name.c_str(), WC_LISTVIEWW) == 0 ||
           lstrcmpiW(name.c_str(), WC_TREEVIEWW) == 0;
}

bool IsStatic(HWND window) { return lstrcmpiW(testsupport::ClassNameOf(window).c_str(), L"Static") == 0; }

bool IsButton(HWND window) { return lstrcmpiW(testsupport::ClassNameOf(window).c_str(), L"Button") == 0; }

// The children of a dialog in their z-order, which is the tab order.
std::vector<HWND> Children(HWND dialog) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

// Lets the posted messages (the dialogs' focus cues) arrive.
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// What a modal dialog's message loop does with the messages that wait: the dialog manager first.
void PumpThrough(HWND dialog) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (IsWindow(dialog) && IsDialogMessageW(dialog, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// A key as the dialog manager gets it from the message loop: a key press at the focused control (with
// its scan code, so that TranslateMessage makes its character), or a character typed with Alt (a
// mnemonic). True when the dialog manager took it.
bool PressKey(HWND dialog, UINT virtualKey) {
    HWND focus = GetFocus();
    const LPARAM scanCode = static_cast<LPARAM>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)) << 16;
    MSG message = {focus ? focus : dialog, WM_KEYDOWN, virtualKey, 1 | scanCode, 0, {}};
    const bool taken = IsDialogMessageW(dialog, &message) != FALSE;
    if (!taken) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    PumpThrough(dialog);
    return taken;
}

bool PressAlt(HWND dialog, wchar_t character) {
    HWND focus = GetFocus();
    const wchar_t lower = static_cast<wchar_t>(reinterpret_cast<ULONG_PTR>(
        CharLowerW(reinterpret_cast<wchar_t*>(static_cast<ULONG_PTR>(character)))));
    // Bit 29: the Alt key is down.
    MSG message = {focus ? focus : dialog, WM_SYSCHAR, lower, static_cast<LPARAM>(1 | (1 << 29)), 0, {}};
    const bool taken = IsDialogMessageW(dialog, &message) != FALSE;
    Pump();
    return taken;
}

// The main dialog as the program shows it, with an assignment dialog that only counts its openings.
class CountingMainDialog : public settings::CMainDialog {
public:
    using CMainDialog::CMainDialog;
    std::vector<int> opened;
    int timingOpened = 0;
    int brightnessOpened = 0;

protected:
    INT_PTR RunAssignmentDialog(int button) override {
        opened.push_back(button);
        return 0;
    }
    INT_PTR RunTimingDialog() override {
        ++timingOpened;
        return 0;
    }
    INT_PTR RunBrightnessDialog() override {
        ++brightnessOpened;
        return 0;
    }
};

// The timing dialog with no agent to ask for reports.
class NoAgentTimingDialog : public settings::CTimingDialog {
public:
    explicit NoAgentTimingDialog(settings::CSettingsProgram& program) : CTimingDialog(program, GestureTimings()) {}

protected:
    HWND FindAgentWindow() override { return nullptr; }
};

// One language's settings program over a private settings key and the tests' Start Menu.
class LanguageProgram {
public:
    explicit LanguageProgram(const std::wstring& folder)
        : path_(testsupport::SuiteBinPath(folder + L"\\ShortcutButton.ini")), texts_(path_.c_str()),
          program_(GetModuleHandleW(nullptr), texts_, path_.c_str(), key_.SubKey().c_str(), programsKey_.c_str()) {
        program_.GetStore().LoadButtonConfigs(records_);
    }

    settings::CSettingsProgram& Program() { return program_; }
    // The text of `key` in this language, as the file has it.
    std::wstring Text(const wchar_t* key) {
        wchar_t text[1024] = L"";
        texts_.CopyText(key, text, 1024);
        return text;
    }

    // The main dialog with its run-time controls: no agent and no library where the suite's would be.
    HWND OpenMain() {
        settings::AgentFiles agentFiles;
        lstrcpynW(agentFiles.AgentProgram, folder_.File(L"NoAgent.exe").c_str(), kTextChars);
        lstrcpynW(agentFiles.DriverLibrary, folder_.File(L"NoLibrary.dll").c_str(), kTextChars);
        main_ = std::make_unique<CountingMainDialog>(program_, &agentFiles);
        return Shown(main_->Create(GetModuleHandleW(nullptr), IDD_DIALOG1, nullptr));
    }
    // The main dialog showing the buttons of a program that has its own setting for button 2 only.
    HWND OpenMainShowingAProgram() {
        const std::wstring slides = programsKey_ + L"\\Slides.exe";
        testsupport::SetKeyDword(slides, L"Btn2EnableButton", 1);
        testsupport::SetKeyDword(slides, L"Btn2EnableAction", 1);
        testsupport::SetKeyDword(slides, L"Btn2ScanCode", 34);
        HWND dialog = OpenMain();
        EXPECT_TRUE(main_->ShowProgram(L"Slides.exe"));
        return dialog;
    }
    // The assignment dialog of button 1 with its labels: a keyboard event, or a program of the Start Menu
    // in the icon list.
    // With `keys` a keyboard event that sends a combination of no list entry: "Other key combination..."
    // is chosen and its controls show.
    HWND OpenAssignment(bool keyboardEvent, const std::wstring& program = L"", const wchar_t* keys = L"") {
        // Listed afresh, as the main dialog does (a main dialog closed before has emptied the catalogue).
        program_.GetCatalogue().ClearCatalogue();
        program_.GetCatalogue().ScanStartMenuEntries();
        ButtonConfig& record = records_[0];
        record.EnableButton = 1;
        record.EnableAction = keyboardEvent ? 1 : 0;
        record.ViewStyle = 0;
        lstrcpynW(record.Program, program.c_str(), kTextChars);
        record.CmdLine[0] = L'\0';
        lstrcpynW(record.Keys, keys, kTextChars);
        assignment_ = std::make_unique<settings::CAssignmentDialog>(program_, 1, record, true);
        return Shown(assignment_->Create(GetModuleHandleW(nullptr), IDD_ASSIGNMENT, nullptr));
    }
    HWND OpenAddProgram() {
        addProgram_ = std::make_unique<settings::CAddProgramDialog>(program_);
        return Shown(addProgram_->Create(GetModuleHandleW(nullptr), IDD_ADD_PROGRAM, nullptr));
    }
    HWND OpenAdvanced() {
        // An existing folder: OK takes it.
        advanced_ = std::make_unique<settings::CAdvancedDialog>(program_, L"\"C:\\Tools\\Tool.exe\" --go", folder_.Path());
        return Shown(advanced_->Create(GetModuleHandleW(nullptr), IDD_ADVANCED, nullptr));
    }

    HWND OpenTiming() {
        timing_ = std::make_unique<NoAgentTimingDialog>(program_);
        return Shown(timing_->Create(GetModuleHandleW(nullptr), IDD_TIMING, nullptr));
    }

    HWND OpenBrightness() {
        brightness_ = std::make_unique<settings::CBrightnessDialog>(program_, BrightnessSettings());
        return Shown(brightness_->Create(GetModuleHandleW(nullptr), IDD_BRIGHTNESS, nullptr));
    }

    CountingMainDialog* Main() { return main_.get(); }
    settings::CAssignmentDialog* Assignment() { return assignment_.get(); }
    settings::CAdvancedDialog* Advanced() { return advanced_.get(); }

private:
    // Shown and active, as a modal dialog is: the dialog manager acts on what it shows.
    static HWND Shown(HWND dialog) {
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            ShowWindow(dialog, SW_SHOW);
            SetForegroundWindow(dialog);
            SetActiveWindow(dialog);
            Pump();
        }
        return dialog;
    }

    testsupport::TempDir folder_;
    testsupport::TestRegistryKey key_;
    std::wstring programsKey_ = key_.SubKey() + L"\\Programs";
    std::wstring path_;
    CTextMgr texts_;
    settings::CSettingsProgram program_;
    // The stored records (seeded), which the assignment dialogs start from.
    ButtonConfig records_[kButtonCount] = {};
    std::unique_ptr<CountingMainDialog> main_;
    std::unique_ptr<settings::CAssignmentDialog> assignment_;
    std::unique_ptr<settings::CAdvancedDialog> advanced_;
    std::unique_ptr<settings::CAddProgramDialog> addProgram_;
    std::unique_ptr<NoAgentTimingDialog> timing_;
    std::unique_ptr<settings::CBrightnessDialog> brightness_;
};

// The Start Menu of these tests: one program in a folder of the common Start Menu.
class KeyboardAccess : public testing::Test {
protected:
    KeyboardAccess() {
        menus_.MakeFolder(menus_.Common(), L"Programs\\Office");
        writer_ = menus_.MakeFile(menus_.Common(), L"Programs\\Office\\Writer.exe");
    }

    // The thread's apartment, as the settings program's entry makes it.
    CcComInit com_;
    testsupport::StartMenuFixture menus_;
    std::wstring writer_;
};

// What a dialog shows of one control for the mnemonic check.
struct MarkedText {
    HWND control;
    int id;
    std::wstring text;
};

// The texts that carry mnemonics in `dialog` and must have exactly one each (labels, push buttons, check
// boxes, radio buttons), and the statics that are no label and must have none. A label is a static just
// before an input control in the z-order.
void CollectTexts(HWND dialog, std::vector<MarkedText>* marked, std::vector<MarkedText>* unmarked) {
    const std::vector<HWND> children = Children(dialog);
    for (size_t i = 0; i < children.size(); ++i) {
        HWND child = children[i];
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        const MarkedText entry = {child, GetDlgCtrlID(child), testsupport::WindowTextOf(child)};
        if (IsButton(child)) {
            marked->push_back(entry);
        } else if (IsStatic(child) && !(style & SS_NOPREFIX)) {
            const bool label = i + 1 < children.size() && IsInputControl(children[i + 1]);
            (label ? marked : unmarked)->push_back(entry);
        }
    }
}

// Which part of the assignment dialog a control belongs to: 1 the application mode's (disabled in the
// keyboard-event mode), 2 the key combination's (shown only in the keyboard-event mode), 0 both.
int PartOfAssignmentDialog(int id) {
    switch (id) {
    case IDC_ASSIGNMENT_ENTRIES_LABEL:
    case IDC_ASSIGNMENT_CHG_VIEWSTYLE:
    case IDC_ASSIGNMENT_CMDLINE_LABEL:
    case IDC_ASSIGNMENT_ADVANCED:
    case IDC_IFRUNNING_LABEL:
        return 1;
    case IDC_KEYS_CTRL:
    case IDC_KEYS_SHIFT:
    case IDC_KEYS_ALT:
    case IDC_KEYS_WIN:
    case IDC_KEYS_KEY_LABEL:
    case IDC_KEYS_PRESS_LABEL:
    case IDC_KEYS_SHOWN_LABEL:
        return 2;
    default:
        return 0;
    }
}

// Every label, push button, check box and radio button has exactly one mnemonic (OK and Cancel none: Enter
// and Escape are theirs), no two usable at once share one, and no other static text marks one. The view-style button
// is read in each of its three captions, the check boxes and push buttons whether shown or not.
TEST_F(KeyboardAccess, EachDialogMarksOneMnemonicPerLabelAndButtonAndNoneTwice) {
    const std::vector<std::wstring> languages = LanguageFolders();
    ASSERT_GE(languages.size(), 3u);
    const struct {
        const char* name;
        std::function<HWND(LanguageProgram&, std::vector<MarkedText>&)> open;
    } dialogs[] = {
        {"main", [](LanguageProgram& p, std::vector<MarkedText>&) { return p.OpenMain(); }},
        {"assignment",
         [](LanguageProgram& p, std::vector<MarkedText>& extra) {
             HWND dialog = p.OpenAssignment(false);
             // The style button's other two captions.
             HWND style = GetDlgItem(dialog, IDC_ASSIGNMENT_CHG_VIEWSTYLE);
             for (int round = 0; round < 2; ++round) {
                 SendMessageW(style, BM_CLICK, 0, 0);
                 extra.push_back({style, IDC_ASSIGNMENT_CHG_VIEWSTYLE, testsupport::WindowTextOf(style)});
             }
             return dialog;
         }},
        {"advanced", [](LanguageProgram& p, std::vector<MarkedText>&) { return p.OpenAdvanced(); }},
        {"add program", [](LanguageProgram& p, std::vector<MarkedText>&) { return p.OpenAddProgram(); }},
        {"timing", [](LanguageProgram& p, std::vector<MarkedText>&) { return p.OpenTiming(); }},
        {"brightness", [](LanguageProgram& p, std::vector<MarkedText>&) { return p.OpenBrightness(); }},
    };
    for (const std::wstring& language : languages) {
        for (const auto& d : dialogs) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(language) << ", " << d.name << " dialog");
            LanguageProgram program(language);
            std::vector<MarkedText> extra;
            HWND dialog = d.open(program, extra);
            ASSERT_NE(dialog, nullptr);
            std::vector<MarkedText> marked;
            std::vector<MarkedText> unmarked;
            CollectTexts(dialog, &marked, &unmarked);
            marked.insert(marked.end(), extra.begin(), extra.end());
            std::map<wchar_t, std::vector<std::pair<int, std::wstring>>> owners;
            std::set<std::pair<HWND, std::wstring>> seen;
            int labels = 0;
            for (const MarkedText& entry : marked) {
                if (!seen.insert({entry.control, entry.text}).second) {
                    continue;  // the style button's caption read twice
                }
                const std::wstring keys = Mnemonics(entry.text);
                SCOPED_TRACE(testing::Message() << "control " << entry.id << " " << testing::PrintToString(entry.text));
                labels += IsStatic(entry.control) ? 1 : 0;
                if (entry.id == IDOK || entry.id == IDCANCEL) {
                    EXPECT_EQ(keys, L"") << "Enter and Escape are OK's and Cancel's";
                    continue;
                }
                if (entry.id >= IDC_OWN1 && entry.id <= IDC_OWN5) {
                    // One text on five rows: no key could reach one of them; Tab does.
                    EXPECT_EQ(keys, L"") << "the rows' own-setting boxes share their text";
                    continue;
                }
                ASSERT_EQ(keys.size(), 1u) << "one mnemonic";
                // The entry views' controls and the key combination's are never usable at once (the
                // dialog manager passes a mnemonic only to a visible, enabled control): they may share.
                const int part = PartOfAssignmentDialog(entry.id);
                for (const auto& [otherPart, otherText] : owners[keys[0]]) {
                    EXPECT_TRUE(part != 0 && otherPart != 0 && part != otherPart)
                        << "its mnemonic is also that of " << testing::PrintToString(otherText);
                }
                owners[keys[0]].push_back({part, entry.text});
            }
            for (const MarkedText& entry : unmarked) {
                EXPECT_EQ(Mnemonics(entry.text), L"")
                    << "the static " << entry.id << " is no label: " << testing::PrintToString(entry.text);
            }
            // Each dialog's input controls have their labels: 9 in the assignment dialog (the gesture choice,
            // the explanation, the keyboard-event list, the visible view, the command line, the choice for a
            // program that already runs; the combination's key list, its field for a pressed key and its
            // stored text), 2 in the advanced one, 3 in the timing one (the two times and the try field),
            // 1 in the brightness one (the step).
            if (std::string(d.name) == "assignment") {
                EXPECT_EQ(labels, 9);
            } else if (std::string(d.name) == "advanced") {
                EXPECT_EQ(labels, 2);
            } else if (std::string(d.name) == "add program") {
                EXPECT_EQ(labels, 1);
            } else if (std::string(d.name) == "timing") {
                EXPECT_EQ(labels, 3);
            } else if (std::string(d.name) == "brightness") {
                EXPECT_EQ(labels, 1);
            }
        }
    }
}

// IAccessible's interface id, written out: the one in mingw-w64's oleacc import library is the address of
// the DLL's exported data, not the GUID, and every QueryInterface with it fails (E_NOINTERFACE).
constexpr GUID kIidAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The name that Active Accessibility reads for `control`'s client object; `read` gets the result.
std::wstring AccessibleName(HWND control, HRESULT* read) {
    IAccessible* accessible = nullptr;
    *read = AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), kIidAccessible,
                                       reinterpret_cast<void**>(&accessible));
    if (FAILED(*read) || !accessible) {
        return L"";
    }
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    *read = accessible->get_accName(self, &name);
    std::wstring text = name ? name : L"";
    SysFreeString(name);
    accessible->Release();
    return text;
}

// An input control of a dialog and the key of the label that names it. `readBack`: Wine answers its
// accessible name with the label's text (an edit). Wine 8's oleacc names a combo box not at all (S_FALSE)
// and a list or tree view by its own window text (the views keep their fixed control names), where
// Windows takes the label before them: for those the label rule is checked, not the name read.
struct NamedInput {
    int id;
    const wchar_t* labelKey;
    bool readBack;
};

// The platform names an input control without a name of its own by the static just before it in the
// z-order (the tab order). Each input control of each dialog follows its visible label, and Active
// Accessibility reads that name.
//
// Wine 8's oleacc reads an edit's name from the static before it, "&" taken out, as Windows does; for the
// combo box and the views see NamedInput. The rule itself is checked for every input control.
TEST_F(KeyboardAccess, EachInputControlFollowsItsLabelAndIsNamedByIt) {
    const NamedInput assignment[] = {
        {IDC_GESTURE_CHOICE, textkey::kGestureChoiceLabel, false},
        {IDC_ASSIGNMENT_EXPLANATION, textkey::kButtonDialogExplanationLabel, true},
        {IDC_ASSIGNMENT_KBEVENT_LIST, textkey::kButtonDialogKeyboardEventLabel, false},
        {IDC_ENTRY_LIST, textkey::kButtonDialogProgramsLabel, false},
        {IDC_ENTRY_TREE, textkey::kButtonDialogProgramsLabel, false},
        {IDC_ASSIGNMENT_CMDLINE, textkey::kButtonDialogCmdLineLabel, true},
        {IDC_IFRUNNING_CHOICE, textkey::kIfRunningLabel, false},
        {IDC_KEYS_KEY_LIST, textkey::kKeysKeyLabel, false},
        {IDC_KEYS_PRESS, textkey::kKeysPressLabel, true},
        {IDC_KEYS_SHOWN, textkey::kKeysShownLabel, true},
    };
    const NamedInput advanced[] = {
        {IDC_ADVANCED_CMDLINE, textkey::kAdvancedCmdLineLabel, true},
        {IDC_ADVANCED_CURRENT_DIR, textkey::kAdvancedCurrentDirLabel, true},
    };
    const NamedInput timing[] = {
        {IDC_TIMING_LONG, textkey::kTimingLongLabel, true},
        {IDC_TIMING_DOUBLE, textkey::kTimingDoubleLabel, true},
        {IDC_TIMING_TRY, textkey::kTimingTryLabel, true},
    };
    CcComInit com;
    for (const std::wstring& language : LanguageFolders()) {
        LanguageProgram program(language);
        // Opened one after the other: the two assignment dialogs are one object's.
        const struct {
            const char* name;
            std::function<HWND()> open;
            std::vector<NamedInput> inputs;
        } dialogs[] = {
            {"main", [&] { return program.OpenMain(); }, {{IDC_PROGRAMS, textkey::kProgramsLabel, false}}},
            {"assignment", [&] { return program.OpenAssignment(false); }, {std::begin(assignment), std::end(assignment)}},
            {"advanced", [&] { return program.OpenAdvanced(); }, {std::begin(advanced), std::end(advanced)}},
            {"add program", [&] { return program.OpenAddProgram(); },
             {{IDC_ADD_PROGRAM_LIST, textkey::kAddProgramListLabel, false}}},
            {"assignment, other key combination", [&] { return program.OpenAssignment(true, L"", L"Ctrl+F13"); },
             {std::begin(assignment), std::end(assignment)}},
            {"timing", [&] { return program.OpenTiming(); }, {std::begin(timing), std::end(timing)}},
            {"brightness", [&] { return program.OpenBrightness(); },
             {{IDC_BRIGHTNESS_STEP, textkey::kBrightnessStepLabel, true}}},
        };
        for (const auto& dialog : dialogs) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(language) << ", " << dialog.name << " dialog");
            const struct {
                const char* name;
                HWND dialog;
                const std::vector<NamedInput>& inputs;
            } d = {dialog.name, dialog.open(), dialog.inputs};
            ASSERT_NE(d.dialog, nullptr);
            if (std::string(d.name) == "assignment, other key combination") {
                ASSERT_TRUE(IsWindowVisible(GetDlgItem(d.dialog, IDC_KEYS_SHOWN)));
            }
            // The tree shows in the third view style: both views are looked at.
            for (int round = 0; round < (std::string(d.name) == "assignment" ? 3 : 1); ++round) {
                std::set<int> named;
                for (const NamedInput& input : d.inputs) {
                    HWND control = GetDlgItem(d.dialog, input.id);
                    ASSERT_NE(control, nullptr) << input.id;
                    if (!IsWindowVisible(control)) {
                        continue;
                    }
                    named.insert(input.id);
                    SCOPED_TRACE(testing::Message() << "control " << input.id);
                    const std::wstring expected = WithoutMnemonics(program.Text(input.labelKey));
                    HWND label = GetWindow(control, GW_HWNDPREV);
                    ASSERT_NE(label, nullptr);
                    EXPECT_TRUE(IsStatic(label)) << testsupport::ClassNameOf(label);
                    EXPECT_TRUE(IsWindowVisible(label));
                    EXPECT_EQ(testsupport::WindowTextOf(label), program.Text(input.labelKey));

                    if (input.readBack) {
                        HRESULT read = E_FAIL;
                        EXPECT_EQ(AccessibleName(control, &read), expected);
                        EXPECT_EQ(read, S_OK);
                    }
                }
                // No input control without its label.
                for (HWND child : Children(d.dialog)) {
                    if (IsInputControl(child) && IsWindowVisible(child)) {
                        EXPECT_EQ(named.count(GetDlgCtrlID(child)), 1u) << "an unnamed input " << GetDlgCtrlID(child);
                    }
                }
                SendDlgItemMessageW(d.dialog, IDC_ASSIGNMENT_CHG_VIEWSTYLE, BM_CLICK, 0, 0);
            }
        }
    }
}

// The push buttons beside the picture are named by their captions.
TEST_F(KeyboardAccess, ThePictureButtonsAreNamedByTheirCaptions) {
    CcComInit com;
    for (const std::wstring& language : LanguageFolders()) {
        SCOPED_TRACE(testing::PrintToString(language));
        LanguageProgram program(language);
        HWND dialog = program.OpenMain();
        ASSERT_NE(dialog, nullptr);
        for (const settings::ButtonRow& row : settings::kButtonRows) {
            HWND button = GetDlgItem(dialog, row.ButtonId);
            HRESULT read = E_FAIL;
            EXPECT_FALSE(testsupport::WindowTextOf(button).empty());
            EXPECT_EQ(AccessibleName(button, &read), WithoutMnemonics(testsupport::WindowTextOf(button))) << row.ButtonId;
            EXPECT_EQ(read, S_OK);
        }
    }
}

// The main dialog opens with the focus on button 1's push button, below the choice of program, as it did
// before that choice came (the space bar then opens button 1's assignment).
TEST_F(KeyboardAccess, TheMainDialogStartsOnButtonOneAndEnterStillSaves) {
    LanguageProgram program(LanguageFolders().front());
    HWND dialog = program.OpenMain();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_BUTTON1)) << GetDlgCtrlID(GetFocus());
    // Enter still saves: OK stayed the default button.
    EXPECT_TRUE(PressKey(dialog, VK_RETURN));
    EXPECT_TRUE(program.Main()->opened.empty()) << "Enter opened an assignment";
    EXPECT_FALSE(IsWindow(dialog)) << "Enter did not end the dialog";
}

// Enter is OK and Escape Cancel in every dialog, from a control that does not take the key itself; the
// focus rectangle and the underlines show from the start.
TEST_F(KeyboardAccess, EnterIsOkEscapeIsCancelAndTheCuesShowFromTheStart) {
    const std::wstring language = LanguageFolders().front();
    const struct {
        const char* name;
        std::function<HWND(LanguageProgram&)> open;
        int focus;  // a control that leaves Enter and Escape to the dialog
    } dialogs[] = {
        {"main", [](LanguageProgram& p) { return p.OpenMain(); }, IDC_CHECK3},
        {"assignment", [](LanguageProgram& p) { return p.OpenAssignment(true); }, IDC_ASSIGNMENT_KBEVENT_LIST},
        {"advanced", [](LanguageProgram& p) { return p.OpenAdvanced(); }, IDOK},
        {"timing", [](LanguageProgram& p) { return p.OpenTiming(); }, IDC_TIMING_LONG},
        {"brightness", [](LanguageProgram& p) { return p.OpenBrightness(); }, IDC_BRIGHTNESS_STEP},
    };
    const struct {
        UINT key;
        INT_PTR result;  // how the dialog ended
    } keys[] = {{VK_RETURN, IDOK}, {VK_ESCAPE, 0}};
    for (const auto& d : dialogs) {
        for (const auto& k : keys) {
            SCOPED_TRACE(testing::Message() << d.name << " dialog, key " << k.key);
            LanguageProgram program(language);
            HWND dialog = d.open(program);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
            for (HWND window : {dialog, GetDlgItem(dialog, d.focus)}) {
                const LRESULT hidden = SendMessageW(window, WM_QUERYUISTATE, 0, 0);
                EXPECT_EQ(hidden & (UISF_HIDEFOCUS | UISF_HIDEACCEL), 0) << "hidden cues " << hidden;
            }
            const CDialog* object = CDialog::FromWindow(dialog);
            ASSERT_NE(object, nullptr);
            SetFocus(GetDlgItem(dialog, d.focus));
            ASSERT_EQ(GetFocus(), GetDlgItem(dialog, d.focus));
            EXPECT_TRUE(PressKey(dialog, k.key));
            EXPECT_FALSE(IsWindow(dialog)) << "the dialog stays open";
            EXPECT_EQ(object->GetResult(), k.result);
        }
    }
}

// Tab goes through the controls that take input in reading order: down the dialog, and to the right
// within a row (the picture's push buttons by number: down its left side, then down its right side),
// and from the last back to the first. Disabled controls (the other mode's) are passed over, and the
// radio buttons are one stop, at the checked one (the arrow keys move within them).
TEST_F(KeyboardAccess, TabGoesDownAndToTheRightThroughTheControls) {
    LanguageProgram program(LanguageFolders().front());
    const struct {
        const char* name;
        std::function<HWND(LanguageProgram&)> open;
        std::vector<int> order;
    } dialogs[] = {
        {"main",
         [](LanguageProgram& p) { return p.OpenMain(); },
         {IDC_PROGRAMS, IDC_ADD_PROGRAM, IDC_BUTTON1, IDC_BUTTON2, IDC_BUTTON3, IDC_BUTTON4, IDC_BUTTON5, IDC_CHECK1,
          IDC_CHECK2, IDC_CHECK3, IDC_CHECK4, IDC_CHECK5, IDC_CHECK_SOUND_MODE_SET, IDC_BRIGHTNESS, IDC_TIMING, IDC_DEFAULT,
          IDC_EXPORT,
          IDC_IMPORT, IDOK, IDCANCEL}},
        // The rows that follow all programs are greyed but for their own-setting boxes.
        {"main, a program's buttons",
         [](LanguageProgram& p) { return p.OpenMainShowingAProgram(); },
         {IDC_PROGRAMS, IDC_ADD_PROGRAM, IDC_REMOVE_PROGRAM, IDC_BUTTON2, IDC_OWN1, IDC_CHECK2, IDC_OWN2, IDC_OWN3,
          IDC_OWN4, IDC_OWN5, IDC_CHECK_SOUND_MODE_SET, IDC_BRIGHTNESS, IDC_TIMING, IDC_DEFAULT, IDC_EXPORT, IDC_IMPORT,
          IDOK,
          IDCANCEL}},
        {"assignment, a program",
         [](LanguageProgram& p) { return p.OpenAssignment(false); },
         {IDC_GESTURE_CHOICE, IDC_ASSIGNMENT_EXPLANATION, IDC_ASSIGNMENT_RADIO_APP, IDC_ENTRY_LIST, IDC_ASSIGNMENT_CHG_VIEWSTYLE,
          IDC_ASSIGNMENT_CMDLINE, IDC_ASSIGNMENT_ADVANCED, IDC_IFRUNNING_CHOICE, IDOK, IDCANCEL}},
        {"assignment, a keyboard event",
         [](LanguageProgram& p) { return p.OpenAssignment(true); },
         {IDC_GESTURE_CHOICE, IDC_ASSIGNMENT_EXPLANATION, IDC_ASSIGNMENT_RADIO_KBEVENT, IDC_ASSIGNMENT_KBEVENT_LIST, IDOK,
          IDCANCEL}},
        {"assignment, other key combination",
         [](LanguageProgram& p) { return p.OpenAssignment(true, L"", L"Ctrl+F13"); },
         {IDC_GESTURE_CHOICE, IDC_ASSIGNMENT_EXPLANATION, IDC_ASSIGNMENT_RADIO_KBEVENT, IDC_ASSIGNMENT_KBEVENT_LIST, IDC_KEYS_CTRL,
          IDC_KEYS_SHIFT, IDC_KEYS_ALT, IDC_KEYS_WIN, IDC_KEYS_KEY_LIST, IDC_KEYS_PRESS, IDC_KEYS_SHOWN, IDOK,
          IDCANCEL}},
        // A held gesture that is not set: its box, and its greyed action passed over.
        {"assignment, held down not set",
         [](LanguageProgram& p) {
             HWND dialog = p.OpenAssignment(true);
             EXPECT_TRUE(p.Assignment()->ShowGesture(Gesture::Long));
             return dialog;
         },
         {IDC_GESTURE_CHOICE, IDC_GESTURE_SET, IDOK, IDCANCEL}},
        // Ticked, the held gesture's action (a program, as a blank gesture's kind says) comes after its box.
        {"assignment, held down set",
         [](LanguageProgram& p) {
             HWND dialog = p.OpenAssignment(true);
             EXPECT_TRUE(p.Assignment()->ShowGesture(Gesture::Long));
             SendDlgItemMessageW(dialog, IDC_GESTURE_SET, BM_CLICK, 0, 0);
             return dialog;
         },
         {IDC_GESTURE_CHOICE, IDC_GESTURE_SET, IDC_ASSIGNMENT_EXPLANATION, IDC_ASSIGNMENT_RADIO_APP, IDC_ENTRY_LIST,
          IDC_ASSIGNMENT_CHG_VIEWSTYLE, IDC_ASSIGNMENT_CMDLINE, IDC_ASSIGNMENT_ADVANCED, IDC_IFRUNNING_CHOICE, IDOK,
          IDCANCEL}},
        {"advanced",
         [](LanguageProgram& p) { return p.OpenAdvanced(); },
         {IDC_ADVANCED_CMDLINE, IDC_ADVANCED_CURRENT_DIR, IDC_ADVANCED_BROWSE, IDOK, IDCANCEL}},
        // OK is greyed until a program is chosen.
        {"add program",
         [](LanguageProgram& p) { return p.OpenAddProgram(); },
         {IDC_ADD_PROGRAM_LIST, IDC_ADD_PROGRAM_BROWSE, IDCANCEL}},
        {"timing",
         [](LanguageProgram& p) { return p.OpenTiming(); },
         {IDC_TIMING_LONG, IDC_TIMING_DOUBLE, IDC_TIMING_DEFAULT, IDC_TIMING_TRY, IDOK, IDCANCEL}},
        // The radio buttons are one stop, at the chosen one (the built-in screen, the default).
        {"brightness",
         [](LanguageProgram& p) { return p.OpenBrightness(); },
         {IDC_BRIGHTNESS_PANEL, IDC_BRIGHTNESS_STEP, IDC_BRIGHTNESS_SHOW_LEVEL, IDOK, IDCANCEL}},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        HWND dialog = d.open(program);
        ASSERT_NE(dialog, nullptr);
        std::vector<int> walked;
        HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
        for (HWND at = first; at && walked.size() <= d.order.size(); at = GetNextDlgTabItem(dialog, at, FALSE)) {
            walked.push_back(GetDlgCtrlID(at));
            if (GetNextDlgTabItem(dialog, at, FALSE) == first) {
                break;
            }
        }
        EXPECT_EQ(walked, d.order);
        for (size_t i = 1; i < walked.size(); ++i) {
            RECT before = {}, after = {};
            GetWindowRect(GetDlgItem(dialog, walked[i - 1]), &before);
            GetWindowRect(GetDlgItem(dialog, walked[i]), &after);
            EXPECT_TRUE(after.top >= before.top || after.left >= before.right)
                << walked[i] << " comes after " << walked[i - 1] << " but lies above it and not to its right";
        }
        DestroyWindow(dialog);
    }
}

// The multi-line fields keep no one in: Tab moves on and Escape cancels from each; Enter is OK from the
// explanation and the working folder, and stays in the command-line fields, which take it for a line
// break (ES_WANTRETURN).
TEST_F(KeyboardAccess, TheMultiLineFieldsLetTabAndEscapeGoAndTakeEnterOnlyWhereTheyAskForIt) {
    const struct {
        const char* name;
        bool advanced;
        int field;
        UINT key;
        int focusAfter;   // the control focused afterwards (0: the dialog has ended)
        INT_PTR result;   // how it ended
        bool keepsText;   // the field's text stays as it was (the key went elsewhere)
    } cases[] = {
        {"Tab from the explanation", false, IDC_ASSIGNMENT_EXPLANATION, VK_TAB, IDC_ASSIGNMENT_RADIO_APP, 0, true},
        {"Tab from the command line", false, IDC_ASSIGNMENT_CMDLINE, VK_TAB, IDC_ASSIGNMENT_ADVANCED, 0, true},
        {"Enter in the explanation", false, IDC_ASSIGNMENT_EXPLANATION, VK_RETURN, 0, IDOK, true},
        {"Enter in the command line", false, IDC_ASSIGNMENT_CMDLINE, VK_RETURN, IDC_ASSIGNMENT_CMDLINE, 0, false},
        {"Escape in the command line", false, IDC_ASSIGNMENT_CMDLINE, VK_ESCAPE, 0, 0, true},
        {"Tab from the advanced command line", true, IDC_ADVANCED_CMDLINE, VK_TAB, IDC_ADVANCED_CURRENT_DIR, 0, true},
        {"Tab from the working folder", true, IDC_ADVANCED_CURRENT_DIR, VK_TAB, IDC_ADVANCED_BROWSE, 0, true},
        {"Enter in the working folder", true, IDC_ADVANCED_CURRENT_DIR, VK_RETURN, 0, IDOK, true},
        {"Escape in the working folder", true, IDC_ADVANCED_CURRENT_DIR, VK_ESCAPE, 0, 0, true},
    };
    const std::wstring language = LanguageFolders().front();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageProgram program(language);
        HWND dialog = c.advanced ? program.OpenAdvanced() : program.OpenAssignment(false, writer_);
        ASSERT_NE(dialog, nullptr);
        const CDialog* object = CDialog::FromWindow(dialog);
        HWND field = GetDlgItem(dialog, c.field);
        const std::wstring before = testsupport::WindowTextOf(field);
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
        ASSERT_EQ(GetFocus(), field);
        // The end of the text, so that a line break shows at its end.
        SendMessageW(field, EM_SETSEL, before.size(), before.size());
        // What the dialog manager leaves to the field reaches it as the message loop would deliver it.
        PressKey(dialog, c.key);
        if (c.focusAfter == 0) {
            EXPECT_FALSE(IsWindow(dialog)) << "the dialog stays open";
            EXPECT_EQ(object->GetResult(), c.result);
            continue;
        }
        ASSERT_TRUE(IsWindow(dialog)) << "the dialog ended";
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, c.focusAfter)) << GetDlgCtrlID(GetFocus());
        // Where the field takes Enter, what it makes of a key synthesised here (a line break or nothing,
        // as the translation of the key goes) is not looked at: only that the dialog stays with the focus.
        if (c.keepsText) {
            EXPECT_EQ(testsupport::WindowTextOf(field), before);
        }
        DestroyWindow(dialog);
    }
}

// The timing dialog's try field, a read-only field of several lines, keeps no key from the dialog: Tab
// moves on, Enter is OK and Escape Cancel.
TEST_F(KeyboardAccess, TheTryFieldLetsTabEnterAndEscapeGo) {
    const struct {
        const char* name;
        UINT key;
        int focusAfter;  // 0: the dialog has ended
        INT_PTR result;
    } cases[] = {
        {"Tab", VK_TAB, IDOK, 0},
        {"Enter", VK_RETURN, 0, IDOK},
        {"Escape", VK_ESCAPE, 0, 0},
    };
    const std::wstring language = LanguageFolders().front();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageProgram program(language);
        HWND dialog = program.OpenTiming();
        ASSERT_NE(dialog, nullptr);
        const CDialog* object = CDialog::FromWindow(dialog);
        HWND field = GetDlgItem(dialog, IDC_TIMING_TRY);
        const std::wstring before = testsupport::WindowTextOf(field);
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
        ASSERT_EQ(GetFocus(), field);
        PressKey(dialog, c.key);
        if (c.focusAfter == 0) {
            EXPECT_FALSE(IsWindow(dialog)) << "the dialog stays open";
            EXPECT_EQ(object->GetResult(), c.result);
            continue;
        }
        ASSERT_TRUE(IsWindow(dialog)) << "the dialog ended";
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, c.focusAfter)) << GetDlgCtrlID(GetFocus());
        EXPECT_EQ(testsupport::WindowTextOf(field), before);
        DestroyWindow(dialog);
    }
}

// The mnemonics do what they name, read from the controls' own texts: a label's moves the focus to its
// control (the view shown, whichever it is), a radio button's switches the mode, a check box's switches
// the button, a push button's presses it; the views take the arrow keys and Home, which choose.
TEST_F(KeyboardAccess, TheMnemonicsAndTheViewKeysWorkTheDialogs) {
    LanguageProgram program(LanguageFolders().front());
    HWND main = program.OpenMain();
    ASSERT_NE(main, nullptr);
    const auto mnemonic = [](HWND dialog, int id) {
        const std::wstring keys = Mnemonics(testsupport::WindowTextOf(GetDlgItem(dialog, id)));
        EXPECT_EQ(keys.size(), 1u) << id;
        return keys.empty() ? L'\0' : keys[0];
    };
    // A check box's mnemonic switches its button off and on; a push button's opens its assignment.
    ASSERT_TRUE(IsDlgButtonChecked(main, IDC_CHECK4));
    EXPECT_TRUE(PressAlt(main, mnemonic(main, IDC_CHECK4)));
    EXPECT_FALSE(IsDlgButtonChecked(main, IDC_CHECK4));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(main, IDC_BUTTON4)));
    EXPECT_TRUE(PressAlt(main, mnemonic(main, IDC_CHECK4)));
    EXPECT_TRUE(IsDlgButtonChecked(main, IDC_CHECK4));
    EXPECT_TRUE(PressAlt(main, mnemonic(main, IDC_BUTTON2)));
    EXPECT_EQ(program.Main()->opened, std::vector<int>{2});
    EXPECT_TRUE(PressAlt(main, mnemonic(main, IDC_TIMING)));
    EXPECT_EQ(program.Main()->timingOpened, 1);
    EXPECT_TRUE(PressAlt(main, mnemonic(main, IDC_BRIGHTNESS)));
    EXPECT_EQ(program.Main()->brightnessOpened, 1);
    EXPECT_EQ(program.Main()->timingOpened, 1);
    // A row's explanation is the user's text: an "&" in it is shown, never a mnemonic.
    for (const settings::ButtonRow& row : settings::kButtonRows) {
        EXPECT_NE(GetWindowLongW(GetDlgItem(main, row.ExplanationLabelId), GWL_STYLE) & SS_NOPREFIX, 0) << row.ButtonId;
    }
    DestroyWindow(main);

    // The timing dialog: each label's mnemonic leads to its field, Default's puts back the defaults.
    HWND timing = program.OpenTiming();
    ASSERT_NE(timing, nullptr);
    for (const auto& [label, field] : {std::pair<int, int>{IDC_TIMING_DOUBLE_LABEL, IDC_TIMING_DOUBLE},
                                       {IDC_TIMING_TRY_LABEL, IDC_TIMING_TRY},
                                       {IDC_TIMING_LONG_LABEL, IDC_TIMING_LONG}}) {
        EXPECT_TRUE(PressAlt(timing, mnemonic(timing, label)));
        EXPECT_EQ(GetFocus(), GetDlgItem(timing, field)) << label;
    }
    SetDlgItemTextW(timing, IDC_TIMING_LONG, L"2000");
    SetDlgItemTextW(timing, IDC_TIMING_DOUBLE, L"2000");
    EXPECT_TRUE(PressAlt(timing, mnemonic(timing, IDC_TIMING_DEFAULT)));
    EXPECT_EQ(testsupport::WindowTextOf(GetDlgItem(timing, IDC_TIMING_LONG)), L"600");
    EXPECT_EQ(testsupport::WindowTextOf(GetDlgItem(timing, IDC_TIMING_DOUBLE)), L"300");
    DestroyWindow(timing);

    // The brightness dialog: a choice's mnemonic chooses it, the step label's leads to the field, the
    // check box's switches it.
    HWND brightness = program.OpenBrightness();
    ASSERT_NE(brightness, nullptr);
    for (int choice : {IDC_BRIGHTNESS_POINTER, IDC_BRIGHTNESS_MONITORS, IDC_BRIGHTNESS_PANEL}) {
        EXPECT_TRUE(PressAlt(brightness, mnemonic(brightness, choice)));
        EXPECT_EQ(IsDlgButtonChecked(brightness, choice), BST_CHECKED) << choice;
        EXPECT_EQ(GetFocus(), GetDlgItem(brightness, choice)) << choice;
    }
    EXPECT_TRUE(PressAlt(brightness, mnemonic(brightness, IDC_BRIGHTNESS_STEP_LABEL)));
    EXPECT_EQ(GetFocus(), GetDlgItem(brightness, IDC_BRIGHTNESS_STEP));
    ASSERT_EQ(IsDlgButtonChecked(brightness, IDC_BRIGHTNESS_SHOW_LEVEL), BST_CHECKED);
    EXPECT_TRUE(PressAlt(brightness, mnemonic(brightness, IDC_BRIGHTNESS_SHOW_LEVEL)));
    EXPECT_EQ(IsDlgButtonChecked(brightness, IDC_BRIGHTNESS_SHOW_LEVEL), BST_UNCHECKED);
    DestroyWindow(brightness);

    HWND dialog = program.OpenAssignment(true);
    ASSERT_NE(dialog, nullptr);
    HWND events = GetDlgItem(dialog, IDC_ASSIGNMENT_KBEVENT_LIST);
    HWND list = GetDlgItem(dialog, IDC_ENTRY_LIST);
    HWND tree = GetDlgItem(dialog, IDC_ENTRY_TREE);
    // The keyboard-event list: its label's mnemonic, then the arrow key chooses the next event.
    EXPECT_TRUE(PressAlt(dialog, mnemonic(dialog, IDC_ASSIGNMENT_KBEVENT_LABEL)));
    EXPECT_EQ(GetFocus(), events);
    const LRESULT before = SendMessageW(events, CB_GETCURSEL, 0, 0);
    SendMessageW(events, WM_KEYDOWN, VK_DOWN, 0);
    Pump();
    EXPECT_EQ(SendMessageW(events, CB_GETCURSEL, 0, 0), before + 1);
    EXPECT_EQ(testsupport::WindowTextOf(GetDlgItem(dialog, IDC_ASSIGNMENT_EXPLANATION)),
              program.Text(textkey::IndexedKey(textkey::kKeyboardEventExplanation, static_cast<int>(before + 1)).text));
    // The application mode by its radio button's mnemonic; the views' label leads to the list.
    EXPECT_TRUE(PressAlt(dialog, mnemonic(dialog, IDC_ASSIGNMENT_RADIO_APP)));
    EXPECT_TRUE(IsDlgButtonChecked(dialog, IDC_ASSIGNMENT_RADIO_APP));
    EXPECT_TRUE(IsWindowEnabled(list));
    EXPECT_FALSE(IsWindowEnabled(events));
    EXPECT_TRUE(PressAlt(dialog, mnemonic(dialog, IDC_ASSIGNMENT_ENTRIES_LABEL)));
    EXPECT_EQ(GetFocus(), list);
    SendMessageW(list, WM_KEYDOWN, VK_HOME, 0);
    Pump();
    EXPECT_EQ(testsupport::WindowTextOf(GetDlgItem(dialog, IDC_ASSIGNMENT_CMDLINE)), L"\"" + writer_ + L"\"");
    // The style button, focused as Tab focuses it: Enter presses it, not OK (icons to the report list),
    // and so does Space (on to the tree); then its mnemonic, three times (icons, report, tree).
    HWND style = GetDlgItem(dialog, IDC_ASSIGNMENT_CHG_VIEWSTYLE);
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(style), TRUE);
    EXPECT_TRUE(PressKey(dialog, VK_RETURN));
    ASSERT_TRUE(IsWindow(dialog)) << "Enter on the style button ended the dialog";
    EXPECT_EQ(program.Assignment()->GetState().CurrentViewStyle, ViewStyle::Report);
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(style), TRUE);
    SendMessageW(style, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(style, WM_KEYUP, VK_SPACE, 0);
    Pump();
    EXPECT_EQ(program.Assignment()->GetState().CurrentViewStyle, ViewStyle::Tree);
    for (const ViewStyle expected : {ViewStyle::Icons, ViewStyle::Report, ViewStyle::Tree}) {
        EXPECT_TRUE(PressAlt(dialog, mnemonic(dialog, IDC_ASSIGNMENT_CHG_VIEWSTYLE)));
        EXPECT_EQ(program.Assignment()->GetState().CurrentViewStyle, expected);
    }
    ASSERT_TRUE(IsWindowVisible(tree));
    // The tree, which the label now leads to, and whose keys choose as well.
    SetDlgItemTextW(dialog, IDC_ASSIGNMENT_CMDLINE, L"");
    EXPECT_TRUE(PressAlt(dialog, mnemonic(dialog, IDC_ASSIGNMENT_ENTRIES_LABEL)));
    EXPECT_EQ(GetFocus(), tree);
    // The stored program is selected in the tree; up to its folder, which chooses nothing, and down to it
    // again, which chooses it.
    HWND field = GetDlgItem(dialog, IDC_ASSIGNMENT_CMDLINE);
    const auto caret = [tree] { return SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0); };
    const LRESULT chosen = caret();
    ASSERT_NE(chosen, 0);
    SendMessageW(tree, WM_KEYDOWN, VK_UP, 0);
    Pump();
    EXPECT_NE(caret(), chosen);
    EXPECT_EQ(testsupport::WindowTextOf(field), L"");
    SendMessageW(tree, WM_KEYDOWN, VK_DOWN, 0);
    Pump();
    EXPECT_EQ(caret(), chosen);
    EXPECT_EQ(testsupport::WindowTextOf(field), L"\"" + writer_ + L"\"");
}

// The gesture row with the keyboard alone, in every language: the label's mnemonic leads to the choice,
// whose arrow keys choose the gesture; the check box's mnemonic sets a held or double gesture and greys
// its action again.
TEST_F(KeyboardAccess, TheGestureRowIsWorkedWithTheKeyboard) {
    for (const std::wstring& language : LanguageFolders()) {
        SCOPED_TRACE(testing::PrintToString(language));
        LanguageProgram program(language);
        HWND dialog = program.OpenAssignment(true);
        ASSERT_NE(dialog, nullptr);
        HWND choice = GetDlgItem(dialog, IDC_GESTURE_CHOICE);
        HWND box = GetDlgItem(dialog, IDC_GESTURE_SET);
        const auto mnemonic = [dialog](int id) {
            const std::wstring keys = Mnemonics(testsupport::WindowTextOf(GetDlgItem(dialog, id)));
            EXPECT_EQ(keys.size(), 1u) << id;
            return keys.empty() ? L'\0' : keys[0];
        };
        EXPECT_FALSE(IsWindowVisible(box)) << "the press has no box of its own";
        EXPECT_TRUE(PressAlt(dialog, mnemonic(IDC_GESTURE_LABEL)));
        EXPECT_EQ(GetFocus(), choice);
        // Each arrow key chooses the next gesture at once, as a closed drop-down list does.
        const struct {
            Gesture gesture;
            const wchar_t* key;
        } steps[] = {{Gesture::Long, textkey::kGestureLong}, {Gesture::Double, textkey::kGestureDouble}};
        for (const auto& step : steps) {
            PressKey(dialog, VK_DOWN);
            EXPECT_EQ(program.Assignment()->GetGesture(), step.gesture);
            EXPECT_EQ(testsupport::WindowTextOf(choice), program.Text(step.key));
            EXPECT_EQ(GetFocus(), choice) << "the focus left the choice";
            EXPECT_TRUE(IsWindowVisible(box));
            EXPECT_FALSE(IsDlgButtonChecked(dialog, IDC_GESTURE_SET));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_ASSIGNMENT_EXPLANATION)));
        }
        EXPECT_TRUE(PressAlt(dialog, mnemonic(IDC_GESTURE_SET)));
        EXPECT_TRUE(IsDlgButtonChecked(dialog, IDC_GESTURE_SET));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_ASSIGNMENT_EXPLANATION)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_ASSIGNMENT_RADIO_KBEVENT)));
        EXPECT_TRUE(PressAlt(dialog, mnemonic(IDC_GESTURE_SET)));
        EXPECT_FALSE(IsDlgButtonChecked(dialog, IDC_GESTURE_SET));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_ASSIGNMENT_EXPLANATION)));
        DestroyWindow(dialog);
    }
}

// "If it is already running:" with the keyboard alone, in every language: its label's mnemonic leads to the
// choice for a program, whose arrow keys choose; for a keyboard event the choice is greyed and the mnemonic
// leads nowhere.
TEST_F(KeyboardAccess, TheRunningChoiceIsReachedByItsLabelsMnemonic) {
    for (const std::wstring& language : LanguageFolders()) {
        SCOPED_TRACE(testing::PrintToString(language));
        LanguageProgram program(language);
        for (const bool keyboardEvent : {false, true}) {
            SCOPED_TRACE(keyboardEvent ? "a keyboard event" : "a program");
            HWND dialog = program.OpenAssignment(keyboardEvent, writer_);
            ASSERT_NE(dialog, nullptr);
            HWND choice = GetDlgItem(dialog, IDC_IFRUNNING_CHOICE);
            const std::wstring keys = Mnemonics(testsupport::WindowTextOf(GetDlgItem(dialog, IDC_IFRUNNING_LABEL)));
            ASSERT_EQ(keys.size(), 1u);
            EXPECT_EQ(testsupport::WindowTextOf(GetDlgItem(dialog, IDC_IFRUNNING_LABEL)),
                      program.Text(textkey::kIfRunningLabel));
            HWND before = GetFocus();
            const bool taken = PressAlt(dialog, keys[0]);
            if (keyboardEvent) {
                EXPECT_FALSE(IsWindowEnabled(choice));
                EXPECT_NE(GetFocus(), choice);
                EXPECT_TRUE(!taken || GetFocus() == before) << "a greyed choice took the mnemonic";
                DestroyWindow(dialog);
                continue;
            }
            EXPECT_TRUE(taken);
            EXPECT_EQ(GetFocus(), choice);
            const LRESULT shown = SendMessageW(choice, CB_GETCURSEL, 0, 0);
            PressKey(dialog, VK_DOWN);
            EXPECT_EQ(SendMessageW(choice, CB_GETCURSEL, 0, 0), shown + 1);
            EXPECT_EQ(GetFocus(), choice);
            DestroyWindow(dialog);
        }
    }
}

}  // namespace
