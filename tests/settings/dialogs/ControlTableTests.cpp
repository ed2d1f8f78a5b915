// The dialogs' templates against their control tables, and the created main dialog against its template.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "MainDialog.h"
#include "TemplateMainDialog.h"
#include "SettingsTestSupport.h"
#include "TestSupport.h"
#include "TextKeys.h"
#include "resource.h"

namespace {

using settingstest::TextFor;

// Each kind is resolved by KindStyle, KindClass and KindAtom. Each of them ends in a default, so a
// new kind left out of one compiles there and is treated as a plain static in KindStyle and as a
// button in the other two.
enum class Kind { Static, PushButton, DefaultPushButton, AutoCheckBox, AutoRadioButton, Edit, ComboBox, UpDown };

// One row of a table. The tables below fill it by position, so a new field belongs at the end with
// a default, as `exStyle` has, or each row has to change.
struct ControlSpec {
    // -1 marks a label that is not addressed on its own. An extended template stores ids as 32
    // bits, so 0xFFFFFFFF there reads back as this -1.
    int id;
    Kind kind;
    // Only what comes on top of WS_CHILD, WS_VISIBLE and the kind's own type bits. ExpectTemplate
    // joins these parts and compares the whole style, so a bit forgotten here fails the row.
    DWORD extraStyle;  // WS_GROUP, WS_TABSTOP, SS_CENTERIMAGE, ES_MULTILINE, CBS_DROPDOWNLIST, ...
    const wchar_t* templateText;
    // In dialog units, as the template stores them. The test of the created dialog converts them
    // to pixels before comparing.
    short x, y, cx, cy;
    const wchar_t* runTimeKey;  // null: the row's labels (shown elsewhere) and the picture's text
    DWORD exStyle = 0;
    bool hidden = false;  // created without WS_VISIBLE
};

// WS_GROUP opens a group that runs up to the next control with that style, and auto radio buttons
// clear each other within it. In the brightness dialog 2683 opens the group and 2684 and 2685 have
// neither bit, so the three radio buttons exclude one another.
constexpr DWORD kGroupTab = WS_GROUP | WS_TABSTOP;

// The table, in template order.
const ControlSpec kControls[] = {
    {1000, Kind::Static, 0, L"IDC_STATIC_EXPLANATION1", 7, 6, 375, 10, L"IDC_STATIC_EXPLANATION1"},
    {1001, Kind::Static, 0, L"IDC_STATIC_EXPLANATION2", 7, 18, 375, 22, L"IDC_STATIC_EXPLANATION2"},
    {1002, Kind::Static, 0, L"IDC_STATIC_EXPLANATION3", 7, 42, 375, 12, L"IDC_STATIC_EXPLANATION3"},
    {1003, Kind::PushButton, kGroupTab, L"IDB_BUTTON1", 75, 71, 50, 14, L"IDB_BUTTON1"},
    {1004, Kind::PushButton, WS_TABSTOP, L"IDB_BUTTON2", 75, 86, 50, 14, L"IDB_BUTTON2"},
    {1005, Kind::PushButton, WS_TABSTOP, L"IDB_BUTTON3", 75, 101, 50, 14, L"IDB_BUTTON3"},
    {1006, Kind::PushButton, WS_TABSTOP, L"IDB_BUTTON4", 267, 86, 50, 14, L"IDB_BUTTON4"},
    {1007, Kind::PushButton, WS_TABSTOP, L"IDB_BUTTON5", 267, 101, 50, 14, L"IDB_BUTTON5"},
    {999, Kind::Static, 0, L"IDS_DISPLAY", 128, 59, 135, 56, nullptr},
    {1008, Kind::Static, SS_CENTERIMAGE, L"IDS_SETTING_STATUS", 7, 130, 375, 12, L"IDS_SETTING_STATUS"},
    {-1, Kind::Static, SS_CENTERIMAGE, L"IDS_SETTING_EXPLANATION", 7, 146, 375, 12, L"IDS_SETTING_EXPLANATION"},
    {1019, Kind::AutoCheckBox, kGroupTab, L"IDC_CHECK1", 14, 163, 44, 10, L"IDB_BUTTON1"},
    {1020, Kind::AutoCheckBox, WS_TABSTOP, L"IDC_CHECK2", 14, 181, 44, 10, L"IDB_BUTTON2"},
    {1021, Kind::AutoCheckBox, WS_TABSTOP, L"IDC_CHECK3", 14, 199, 44, 10, L"IDB_BUTTON3"},
    {1022, Kind::AutoCheckBox, WS_TABSTOP, L"IDC_CHECK4", 14, 217, 44, 10, L"IDB_BUTTON4"},
    {1023, Kind::AutoCheckBox, WS_TABSTOP, L"IDC_CHECK5", 14, 235, 44, 10, L"IDB_BUTTON5"},
    {1014, Kind::Static, 0, L"IDS_ITEM1_ACTION", 65, 163, 63, 8, nullptr},
    {1025, Kind::Static, SS_ENDELLIPSIS, L"IDS_ITEM1_EXPLANATION", 147, 163, 234, 8, nullptr},
    {1015, Kind::Static, 0, L"IDS_ITEM2_ACTION", 65, 181, 63, 8, nullptr},
    {1026, Kind::Static, SS_ENDELLIPSIS, L"IDS_ITEM2_EXPLANATION", 147, 181, 234, 8, nullptr},
    {1016, Kind::Static, 0, L"IDS_ITEM3_ACTION", 65, 199, 63, 8, nullptr},
    {1027, Kind::Static, SS_ENDELLIPSIS, L"IDS_ITEM3_EXPLANATION", 147, 199, 234, 8, nullptr},
    {1017, Kind::Static, 0, L"IDS_ITEM4_ACTION", 65, 217, 63, 8, nullptr},
    {1028, Kind::Static, SS_ENDELLIPSIS, L"IDS_ITEM4_EXPLANATION", 147, 217, 234, 8, nullptr},
    {1018, Kind::Static, 0, L"IDS_ITEM5_ACTION", 65, 235, 63, 8, nullptr},
    {1029, Kind::Static, SS_ENDELLIPSIS, L"IDS_ITEM5_EXPLANATION", 147, 235, 234, 8, nullptr},
    {1039, Kind::AutoCheckBox, kGroupTab, L"IDC_CHECK_SOUND_MODE_SET", 7, 258, 375, 10, L"IDC_CHECK_SOUND_MODE_SET"},
    {1024, Kind::PushButton, kGroupTab, L"IDB_DEFAULT", 8, 274, 89, 14, L"IDB_DEFAULT"},
    {1, Kind::DefaultPushButton, kGroupTab, L"IDOK", 283, 274, 50, 14, L"IDOK"},
    {2, Kind::PushButton, WS_TABSTOP, L"IDCANCEL", 334, 274, 50, 14, L"IDCANCEL"},
};

// The assignment dialog (template 130), in template order.
const ControlSpec kAssignmentDialogControls[] = {
    {1028, Kind::Static, SS_CENTERIMAGE, L"IDS_BTNXXDLG_EX1", 7, 7, 317, 11, nullptr},
    {1029, Kind::Static, SS_LEFTNOWORDWRAP | SS_CENTERIMAGE, L"IDS_BTNXXDLG_EX2", 7, 21, 101, 24, nullptr},
    {1025, Kind::Edit, ES_MULTILINE | WS_BORDER | kGroupTab, L"", 114, 21, 204, 24, nullptr},
    {1026, Kind::AutoRadioButton, kGroupTab, L"IDC_BTNXXDLG_RADIO1", 12, 49, 92, 10, nullptr},
    {1027, Kind::AutoRadioButton, WS_TABSTOP, L"IDC_BTNXXDLG_RADIO2", 12, 60, 92, 10, nullptr},
    {1030, Kind::ComboBox, CBS_DROPDOWNLIST | WS_VSCROLL | kGroupTab, L"", 126, 49, 192, 90, nullptr},
    {1032, Kind::PushButton, kGroupTab, L"IDB_BTNXXDLG_CHG_VIEWSTYLE", 18, 217, 300, 14, nullptr},
    {1035, Kind::Static, SS_LEFTNOWORDWRAP, L"IDS_BTNXXDLG_CMDLINE", 18, 234, 300, 11, nullptr},
    {1033, Kind::Edit, ES_MULTILINE | ES_WANTRETURN | WS_BORDER | kGroupTab, L"", 84, 245, 234, 24, nullptr,
     WS_EX_ACCEPTFILES},
    {1034, Kind::PushButton, kGroupTab, L"IDB_BTNXXDLG_ADVANCED_SETTING", 18, 258, 63, 14, nullptr},
    {1, Kind::DefaultPushButton, kGroupTab, L"IDOK", 216, 276, 50, 14, nullptr},
    {2, Kind::PushButton, WS_TABSTOP, L"IDCANCEL", 270, 276, 50, 14, nullptr},
};

// The advanced settings dialog (template 132), in template order.
const ControlSpec kAdvancedDialogControls[] = {
    {1037, Kind::Static, 0, L"IDS_ASDLG_CMDLINE", 12, 12, 54, 11, nullptr},
    {1035, Kind::Edit, ES_MULTILINE | ES_WANTRETURN | WS_BORDER | kGroupTab, L"", 74, 12, 332, 24, nullptr},
    {-1, Kind::Static, 0, L"IDS_ASDLG_CURRENT_DIR", 12, 42, 54, 11, nullptr},
    {1038, Kind::Edit, ES_MULTILINE | ES_WANTRETURN | WS_BORDER | kGroupTab, L"", 74, 42, 332, 24, nullptr},
    {1, Kind::DefaultPushButton, kGroupTab, L"IDOK", 303, 68, 50, 14, nullptr},
    {2, Kind::PushButton, WS_TABSTOP, L"IDCANCEL", 356, 68, 50, 14, nullptr},
};

// The timing dialog (template 2650), in template order.
const ControlSpec kTimingDialogControls[] = {
    {2651, Kind::Static, 0, L"IDS_TIMING_EXPLANATION", 7, 7, 236, 34, nullptr},
    {2652, Kind::Static, 0, L"IDS_TIMING_LONG", 7, 48, 136, 8, nullptr},
    {2653, Kind::Edit, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | kGroupTab, L"", 146, 46, 40, 12, nullptr},
    {2654, Kind::Static, SS_NOPREFIX, L"IDS_TIMING_MS", 190, 48, 53, 8, nullptr},
    {2655, Kind::Static, 0, L"IDS_TIMING_DOUBLE", 7, 64, 136, 8, nullptr},
    {2656, Kind::Edit, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | kGroupTab, L"", 146, 62, 40, 12, nullptr},
    {2657, Kind::Static, SS_NOPREFIX, L"IDS_TIMING_MS", 190, 64, 53, 8, nullptr},
    {2658, Kind::PushButton, kGroupTab, L"IDS_TIMING_DEFAULT", 146, 80, 70, 14, nullptr},
    {2659, Kind::Static, 0, L"IDS_TIMING_TRY_LABEL", 7, 104, 236, 8, nullptr},
    {2660, Kind::Edit, ES_MULTILINE | ES_READONLY | WS_BORDER | kGroupTab, L"", 7, 114, 236, 32, nullptr},
    {2661, Kind::Static, 0, L"IDS_TIMING_HINT", 7, 151, 236, 18, nullptr},
    {1, Kind::DefaultPushButton, kGroupTab, L"IDOK", 139, 173, 50, 14, nullptr},
    {2, Kind::PushButton, WS_TABSTOP, L"IDCANCEL", 193, 173, 50, 14, nullptr},
};

// The brightness dialog (template 2680), in template order.
const ControlSpec kBrightnessDialogControls[] = {
    {2681, Kind::Static, 0, L"IDS_BRIGHTNESS_EXPLANATION", 7, 7, 256, 18, nullptr},
    {2682, Kind::Static, 0, L"IDS_BRIGHTNESS_SCREENS", 7, 30, 256, 8, nullptr},
    {2683, Kind::AutoRadioButton, kGroupTab, L"IDS_BRIGHTNESS_PANEL", 14, 42, 249, 10, nullptr},
    {2684, Kind::AutoRadioButton, 0, L"IDS_BRIGHTNESS_MONITORS", 14, 54, 249, 10, nullptr},
    {2685, Kind::AutoRadioButton, 0, L"IDS_BRIGHTNESS_POINTER", 14, 66, 249, 10, nullptr},
    {2686, Kind::Static, 0, L"IDS_BRIGHTNESS_STEP", 7, 86, 146, 8, nullptr},
    {2687, Kind::Edit, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | kGroupTab, L"", 156, 84, 34, 12, nullptr},
    // Beside the field rather than over its edge (UDS_ALIGNRIGHT would lay it over the field's border).
    {2688, Kind::UpDown, UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS, L"", 190, 84, 10, 12,
     nullptr},
    {2689, Kind::Static, SS_NOPREFIX, L"IDS_BRIGHTNESS_PERCENT", 204, 86, 59, 8, nullptr},
    {2690, Kind::AutoCheckBox, kGroupTab, L"IDS_BRIGHTNESS_SHOW", 7, 104, 256, 10, nullptr},
    {2691, Kind::Static, 0, L"IDS_BRIGHTNESS_HINT", 7, 120, 256, 34, nullptr},
    {1, Kind::DefaultPushButton, kGroupTab, L"IDOK", 159, 158, 50, 14, nullptr},
    {2, Kind::PushButton, WS_TABSTOP, L"IDCANCEL", 213, 158, 50, 14, nullptr},
};

// The type bits of a kind. For buttons they are a number in the low bits and not independent
// flags, which is why the created dialog's styles are masked before they are compared with this
// value.
DWORD KindStyle(Kind kind) {
    switch (kind) {
    case Kind::PushButton:
        return BS_PUSHBUTTON;
    case Kind::DefaultPushButton:
        return BS_DEFPUSHBUTTON;
    case Kind::AutoCheckBox:
        return BS_AUTOCHECKBOX;
    case Kind::AutoRadioButton:
        return BS_AUTORADIOBUTTON;
    case Kind::Edit:
        return ES_LEFT;
    case Kind::ComboBox:
    case Kind::UpDown:
        // These kinds add nothing of their own: a row gives the combo box's or up-down's whole
        // specific style in extraStyle.
        return 0;
    // Reached by Kind::Static alone; the other kinds have their own case.
    default:
        return SS_LEFT;
    }
}

// The window class behind a kind, for templates that name the class and for created windows.
// Callers compare with lstrcmpiW, since class names do not depend on case.
const wchar_t* KindClass(Kind kind) {
    switch (kind) {
    case Kind::Static:
        return L"Static";
    case Kind::Edit:
        return L"Edit";
    case Kind::ComboBox:
        return L"ComboBox";
    case Kind::UpDown:
        return L"msctls_updown32";
    // The push buttons, the check box and the radio button are one window class and differ only in
    // the type bits from KindStyle.
    default:
        return L"Button";
    }
}
// The predefined class atoms a dialog template may hold in place of a name. None of the results is
// 0, which is what Reader::StringOrOrdinal reports for a class given by name, so such a class can
// match only through KindClass.
WORD KindAtom(Kind kind) {
    switch (kind) {
    case Kind::Static:
        return 0x0082;
    case Kind::Edit:
        return 0x0081;
    case Kind::ComboBox:
        return 0x0085;
    case Kind::UpDown:
        return 0xFFFF;  // no atom a template can hold: the class is checked by its name
    default:
        return 0x0080;
    }
}

// An extended dialog template read field by field.
struct TemplateItem {
    DWORD exStyle, style;
    short x, y, cx, cy;
    int id;
    // 0 when the template names the class, and then className holds the name; otherwise className
    // is empty.
    WORD classAtom;
    std::wstring className;
    std::wstring text;
};
struct DialogTemplate {
    // Version 1 with signature 0xFFFF marks an extended template. The older format begins with its
    // style instead and has another layout, so ReadTemplate's results mean something only when
    // these two match.
    WORD version, signature;
    DWORD exStyle, style;
    short x, y, cx, cy;
    std::wstring caption;
    WORD pointSize;
    std::wstring font;
    // In template order, which is also the tab order of the created dialog. ExpectTemplate
    // compares by index, so moving a control in the template means moving its row too.
    std::vector<TemplateItem> items;
};

// A cursor over the template's bytes. Every read moves it on, so the calls must follow the order
// of the fields, and a field nobody needs must still be read to reach the next.
class Reader {
public:
    explicit Reader(const BYTE* at) : start_(at), at_(at) {}
    // memcpy takes the value out of a byte pointer whatever its alignment.
    WORD Word() { WORD value; memcpy(&value, at_, 2); at_ += 2; return value; }
    DWORD Dword() { DWORD value; memcpy(&value, at_, 4); at_ += 4; return value; }
    // Positions and sizes are signed 16-bit values: a stored 0xFFFF comes back as -1.
    short Short() { return static_cast<short>(Word()); }
    BYTE Byte() { return *at_++; }
    std::wstring String() {
        std::wstring text;
        // The closing zero is consumed but not added, so an empty string still moves the cursor by
        // two bytes.
        for (WORD c = Word(); c != 0; c = Word()) text.push_back(static_cast<wchar_t>(c));
        return text;
    }
    // A string or an ordinal (0xFFFF and an atom).
    std::wstring StringOrOrdinal(WORD* ordinal) {
        // A look ahead that leaves the cursor where it is: if this is no ordinal, the word is the
        // string's first character and String() must still find it.
        WORD first;
        memcpy(&first, at_, 2);
        if (first == 0xFFFF) {
            // Two words are taken here, the 0xFFFF marker and then the ordinal itself.
            Word();
            *ordinal = Word();
            return L"";
        }
        *ordinal = 0;
        // This covers an absent menu or class as well: a single zero word reads as an empty string
        // with ordinal 0.
        return String();
    }
    // Counts from the start of the template and not from the last field: at offset 30 it moves two
    // bytes to 32, at offset 32 it stays.
    void AlignDword() { while ((at_ - start_) % 4) ++at_; }
    void Skip(size_t bytes) { at_ += bytes; }

private:
    // Kept only as the base for AlignDword.
    const BYTE* start_;
    const BYTE* at_;
};

// Reads the header, then as many items as the header announces, each in the order the format
// fixes. The strings vary in length, so no later field has a fixed offset and the template can
// only be walked from its start.
DialogTemplate ReadTemplate(int id) {
    DialogTemplate result = {};
    // A null module means the running test executable, so the dialogs' resources have to be linked
    // into it.
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_DIALOG);
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void. The zeroed result returned next then fails the caller's check of the version.
    EXPECT_NE(resource, nullptr);
    if (!resource) return result;
    // The bytes belong to the loaded module: nothing is to be freed, and they stay valid while it
    // is loaded.
    Reader reader(static_cast<const BYTE*>(LockResource(LoadResource(nullptr, resource))));
    result.version = reader.Word();
    result.signature = reader.Word();
    reader.Dword();  // help id
    result.exStyle = reader.Dword();
    result.style = reader.Dword();
    // The number of controls stands between the styles and the position, so it is kept here until
    // the loop below.
    const WORD count = reader.Word();
    result.x = reader.Short();
    result.y = reader.Short();
    result.cx = reader.Short();
    result.cy = reader.Short();
    WORD ordinal = 0;
    // Menu and class are read only to get past them; the ordinal is overwritten and never looked
    // at.
    reader.StringOrOrdinal(&ordinal);  // menu
    reader.StringOrOrdinal(&ordinal);  // class
    result.caption = reader.String();
    // From here to the font name the fields exist only in a template whose style has DS_SETFONT.
    // They are read without a test of the style, so a dialog without a font of its own would be
    // misread from this point.
    result.pointSize = reader.Word();
    reader.Word();  // weight
    reader.Byte();  // italic
    reader.Byte();  // charset
    result.font = reader.String();
    for (WORD i = 0; i < count; ++i) {
        // Each item starts on a four-byte boundary, while the strings before it may end between
        // two. Without this step every field of the item would be read from the wrong place.
        reader.AlignDword();
        TemplateItem item = {};
        reader.Dword();  // help id
        item.exStyle = reader.Dword();
        item.style = reader.Dword();
        item.x = reader.Short();
        item.y = reader.Short();
        item.cx = reader.Short();
        item.cy = reader.Short();
        // The id takes a full 32 bits in an extended item; reading a word here would shift the
        // class and text that follow.
        item.id = static_cast<int>(reader.Dword());
        item.className = reader.StringOrOrdinal(&item.classAtom);
        WORD textOrdinal = 0;
        item.text = reader.StringOrOrdinal(&textOrdinal);
        // The length word is read first, as the argument, and Skip then starts behind it. The
        // length does not count itself, so 0 skips nothing more.
        reader.Skip(reader.Word());  // creation data
        result.items.push_back(item);
    }
    return result;
}

// The template `id` is an extended one with these header values and exactly the controls of `controls`.
template <size_t N>
void ExpectTemplate(int id, DWORD style, short cx, short cy, const wchar_t* caption, const ControlSpec (&controls)[N]) {
    // N comes from the array passed in, so a row added to a table is counted without any change
    // here.
    const DialogTemplate dialog = ReadTemplate(id);
    EXPECT_EQ(dialog.version, 1);
    EXPECT_EQ(dialog.signature, 0xFFFF) << "an extended template";
    EXPECT_EQ(dialog.style, style);
    EXPECT_EQ(dialog.exStyle, 0u);
    EXPECT_EQ(dialog.cx, cx);
    EXPECT_EQ(dialog.cy, cy);
    EXPECT_EQ(dialog.caption, caption);
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.font, L"MS Shell Dlg");
    // Fatal, because the loop indexes the items by the table's rows and must not run past a
    // shorter template.
    ASSERT_EQ(dialog.items.size(), N);
    for (size_t i = 0; i < N; ++i) {
        const TemplateItem& item = dialog.items[i];
        const ControlSpec& entry = controls[i];
        // Names the row in each failure below, since the loop runs the same checks for all of
        // them.
        SCOPED_TRACE(testing::Message() << "control " << i << " (" << entry.id << ")");
        EXPECT_EQ(item.id, entry.id);
        // The class by its predefined atom or by its name.
        EXPECT_TRUE(item.classAtom == KindAtom(entry.kind) || lstrcmpiW(item.className.c_str(), KindClass(entry.kind)) == 0)
            << testing::PrintToString(item.className);
        // An exact comparison, so a bit too many fails like one missing. Row 1020 of the main
        // dialog gives WS_CHILD, WS_VISIBLE, BS_AUTOCHECKBOX and WS_TABSTOP, together 0x50010003.
        EXPECT_EQ(item.style, WS_CHILD | (entry.hidden ? 0 : WS_VISIBLE) | KindStyle(entry.kind) | entry.extraStyle);
        EXPECT_EQ(item.exStyle, entry.exStyle);
        EXPECT_EQ(item.text, entry.templateText);
        EXPECT_EQ(item.x, entry.x);
        EXPECT_EQ(item.y, entry.y);
        EXPECT_EQ(item.cx, entry.cx);
        EXPECT_EQ(item.cy, entry.cy);
    }
}

TEST(MainDialogTemplate, MatchesTheControlTable) {
    ExpectTemplate(IDD_DIALOG1, 0x80C808C8u, 394, 300, L"IDD_DIALOG1", kControls);
}

TEST(AssignmentDialogTemplate, MatchesTheControlTable) {
    // A popup with caption, system menu and modal frame, not centred: it opens where the template says
    // relative to its owner.
    ExpectTemplate(IDD_ASSIGNMENT, 0x80C800C8u, 331, 302, L"IDD_BTNXXDLG", kAssignmentDialogControls);
}

TEST(AdvancedDialogTemplate, MatchesTheControlTable) {
    ExpectTemplate(IDD_ADVANCED, 0x80C800C8u, 418, 91, L"IDD_BTNXXDLG_AS", kAdvancedDialogControls);
}

TEST(TimingDialogTemplate, MatchesTheControlTable) {
    ExpectTemplate(IDD_TIMING, 0x80C800C8u, 250, 194, L"IDD_TIMING", kTimingDialogControls);
}

TEST(BrightnessDialogTemplate, MatchesTheControlTable) {
    ExpectTemplate(IDD_BRIGHTNESS, 0x80C800C8u, 270, 179, L"IDD_BRIGHTNESS", kBrightnessDialogControls);
}

// Creates the real main dialog on a settings file and registry key of its own, then compares each
// window with its row: class, type, tab and group bits, place in pixels and the text it shows
// after creation.
TEST(MainDialogTemplate, TheCreatedDialogHasEveryControlWithTheTextOfItsKey) {
    testsupport::TempDir folder;
    testsupport::TestRegistryKey key;
    const std::wstring settingsPath = folder.File(L"ShortcutButton.ini");
    // Written before `texts` and `program` are built, as both are given this path.
    testsupport::WriteUtf16File(settingsPath, settingstest::SettingsFileText(1));
    CTextMgr texts(settingsPath.c_str());
    settings::CSettingsProgram program(GetModuleHandleW(nullptr), texts, settingsPath.c_str(), key.SubKey().c_str());
    settingstest::TemplateMainDialog dialog(program);
    HWND window = dialog.Create(GetModuleHandleW(nullptr), IDD_DIALOG1, nullptr);
    ASSERT_NE(window, nullptr);

    wchar_t text[1024];
    GetWindowTextW(window, text, 1024);
    // The caption in the template is only a key; the window must show the text belonging to it.
    EXPECT_EQ(text, TextFor(L"IDD_DIALOG1"));
    // Masked to the bits named here, so others, such as whether the window is visible, do not
    // matter.
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME),
              static_cast<LONG>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME));

    int children = 0;
    // Counts the direct children, because the loop over the table further down looks up known ids
    // only and would not notice an extra control.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        ++children;
    }
    EXPECT_EQ(children, static_cast<int>(sizeof kControls / sizeof kControls[0])) << "no control more, none less";

    for (const ControlSpec& entry : kControls) {
        SCOPED_TRACE(testing::Message() << "control " << entry.id);
        // GetDlgItem finds a control by its id alone, so this relies on ids being unique in
        // kControls, where -1 too occurs just once.
        HWND control = GetDlgItem(window, entry.id);
        ASSERT_NE(control, nullptr);
        wchar_t className[32] = L"";
        GetClassNameW(control, className, 32);
        EXPECT_EQ(lstrcmpiW(className, KindClass(entry.kind)), 0) << className;
        const DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
        // Type values are compared under the mask of the control's class. SS_CENTERIMAGE and
        // SS_ENDELLIPSIS lie outside SS_TYPEMASK and drop out. The main dialog has only statics
        // and buttons; another kind of control would need a mask of its own here.
        const DWORD typeMask = entry.kind == Kind::Static ? SS_TYPEMASK : BS_TYPEMASK;
        EXPECT_EQ(style & typeMask, KindStyle(entry.kind));
        EXPECT_EQ(style & (WS_GROUP | WS_TABSTOP), entry.extraStyle & (WS_GROUP | WS_TABSTOP));
        // Where the template puts it: the dialog manager converts position and size, each on its own,
        // from dialog units.
        RECT expected = {entry.x, entry.y, entry.cx, entry.cy};
        // Width and height stand in right and bottom, so each is rounded by itself. With a
        // horizontal base unit of 6, x 7 gives 10.5, rounded to 11, and cx 375 gives 562.5,
        // rounded to 563. Converting the edge 382 instead would give 573 and not 574.
        MapDialogRect(window, &expected);
        RECT actual = {};
        GetWindowRect(control, &actual);
        // From screen coordinates to the dialog's client area, in which the converted template
        // position is measured; the rectangle goes through as two points.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        // expected.right is a converted width here, not an edge.
        EXPECT_EQ(actual.right - actual.left, expected.right);
        EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
        GetWindowTextW(control, text, 1024);
        // The key may differ from the template's text: check box 1019 has IDC_CHECK1 in the
        // template but shows the text of IDB_BUTTON1.
        if (entry.runTimeKey) {
            EXPECT_EQ(text, TextFor(entry.runTimeKey));
        } else if (entry.id == IDC_DEVICE_PICTURE) {
            // The picture control keeps its template text. EXPECT_STREQ compares the characters,
            // where EXPECT_EQ on two wide character pointers would compare addresses.
            EXPECT_STREQ(text, L"IDS_DISPLAY");
        } else {
            // Made a std::wstring so that the contents are compared: an array and a pointer would
            // be compared by address and always differ.
            EXPECT_NE(std::wstring(text), entry.templateText) << "a row label is replaced as well";
        }
    }
    // The button row table names the controls of each row.
    for (int index = 0; index < 5; ++index) {
        // The ids rise by one from row to row in each column, so the last row, index 4, has button
        // 1007, check box 1023, action label 1018 and explanation label 1029, as in kControls.
        EXPECT_EQ(settings::kButtonRows[index].ButtonId, 1003 + index);
        EXPECT_EQ(settings::kButtonRows[index].CheckId, 1019 + index);
        EXPECT_EQ(settings::kButtonRows[index].ActionLabelId, 1014 + index);
        EXPECT_EQ(settings::kButtonRows[index].ExplanationLabelId, 1025 + index);
    }
    // Done while `dialog`, `program` and `texts` still exist, since destroying the window sends
    // its last messages at once.
    DestroyWindow(window);
}

TEST(MainDialogTemplate, TheIconGroupHoldsSeveralSizes) {
    HRSRC group = FindResourceW(nullptr, MAKEINTRESOURCEW(IDI_SUITE_ICON), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, group)));
    WORD count = 0;
    // An icon group starts with a reserved word and a type word; the number of images follows at
    // offset 4.
    memcpy(&count, data + 4, 2);
    EXPECT_GE(count, 3);
    for (int size : {16, 32, 48}) {
        HICON icon = static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_SUITE_ICON), IMAGE_ICON, size, size, 0));
        EXPECT_NE(icon, nullptr) << size;
        ICONINFO info = {};
        // Fatal, as the bitmaps read and deleted below come from this call.
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap = {};
        // An icon without colours has only a mask, and hbmColor is then null. Such a mask is twice
        // as high as the icon but just as wide, so the width can be checked in both cases.
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        // GetIconInfo hands out copies of the bitmaps that the caller has to delete. The icon was
        // loaded without LR_SHARED, so it is destroyed here as well.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST(MainDialogTemplate, TheDevicePictureResourceIs193By90At24Bits) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(IDB_DEVICE_PICTURE), RT_BITMAP);
    ASSERT_NE(resource, nullptr);
    // A row of 193 pixels takes 579 bytes at three bytes each and is padded to a multiple of four,
    // 580. 90 rows make 52200, and the header brings it to 52240.
    EXPECT_EQ(SizeofResource(nullptr, resource), 52240u) << "a 40-byte header and 90 rows of 580 bytes";
    BITMAPINFOHEADER header;
    // A bitmap resource begins directly with this header; the file header of a .bmp file is not
    // part of it.
    memcpy(&header, LockResource(LoadResource(nullptr, resource)), sizeof header);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 193);
    // A positive height means that the rows are stored from the bottom up.
    EXPECT_EQ(header.biHeight, 90);
    EXPECT_EQ(header.biBitCount, 24);
    // Uncompressed at 24 bits, the picture needs no colour table, which is why the size above is
    // made up of header and rows alone.
    EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
}

}  // namespace
