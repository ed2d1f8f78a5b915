#pragma once

// The assignment dialog created from its real template in the test process, over a Start Menu built by
// the test, driven with messages as a user would drive it.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AssignmentDialog.h"
#include "CcHandles.h"
#include "StartMenuFixture.h"
#include "TestSupport.h"

namespace settingstest {

// The keyboard events of the tests' settings file: names, explanations and values by index. Entry 3 has
// the value 0.
struct KeyboardEvent {
    const wchar_t* name;
    const wchar_t* explanation;
    int value;
};
extern const KeyboardEvent kKeyboardEvents[5];
// The tests' explanation text: a format with one "%s".
inline constexpr wchar_t kIsStarted[] = L"Starts %s.";

// Builds a WM_DROPFILES handle as the shell does (a moveable global block: DROPFILES, then the
// wide file names, each ending in a 0, with one more 0 at the end) and sends it to `target`, which
// frees it (DragFinish).
void SendDroppedFiles(HWND target, const std::vector<std::wstring>& files);

class AssignmentDialogTest : public testing::Test {
protected:
    AssignmentDialogTest();
    ~AssignmentDialogTest() override;

    // The settings file: every interface key "T:<key>", "MSG_IS_STARTED" kIsStarted, the keyboard
    // events of kKeyboardEvents, then `overrides`.
    void WriteSettings(const std::map<std::wstring, std::wstring>& overrides = {});
    // Empties the catalogue and lists the Start Menus as the main dialog does; names and icons are loaded
    // when a dialog first opens (so a test can change a file between the two).
    void ScanCatalogue();

    // Stores a record for `button` (1..5) in the working copy.
    void SetRecord(int button, int enable, int action, const std::wstring& program, const std::wstring& cmdLine,
                   const std::wstring& explanation, int scanCode, int viewStyle,
                   const std::wstring& currentDir = L"C:\\Work");
    ButtonConfig& Record(int button) { return records_[button - 1]; }

    // Creates the dialog for `button` (modeless: the test drives it from this thread).
    void Open(int button);
    void Close();
    // Waits (bounded) until the catalogue has loaded every icon and the open dialog has taken all of
    // them through its messages, dispatching this thread's messages meanwhile; true when it has.
    bool TakeArrivedIcons();

    HWND Item(int id) const { return GetDlgItem(window_, id); }
    std::wstring Text(int id) const;
    void SetText(int id, const std::wstring& text) const { SetDlgItemTextW(window_, id, text.c_str()); }
    void Click(int id) const { SendMessageW(Item(id), BM_CLICK, 0, 0); }
    bool Checked(int id) const { return IsDlgButtonChecked(window_, id) == BST_CHECKED; }
    bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
    bool Visible(int id) const { return (GetWindowLongW(Item(id), GWL_STYLE) & WS_VISIBLE) != 0; }
    bool IsOpen() const { return window_ && IsWindow(window_); }

    // The list view: its selected items, an item's text and image, its style bits.
    std::vector<int> SelectedItems() const;
    std::wstring ItemText(int item) const;
    int ItemImage(int item) const;
    // Selects list item `item` alone, as a click does.
    void SelectItem(int item) const;
    // The catalogue position of `path` (-1 when it is not there).
    int CatalogueIndex(const std::wstring& path) const;
    std::wstring DisplayName(int index) const;
    // The program's catalogue, which the dialogs show.
    CStartMenuCatalogue& Catalogue() const { return program_->GetCatalogue(); }

    // The tree: the item of `path`, selecting it, the selected item.
    HTREEITEM TreeItem(const std::wstring& path) const;
    void SelectTreeItem(HTREEITEM item) const;
    HTREEITEM TreeSelection() const;

    // "Starts <name>." and a path in quotes, as the dialog shows them.
    static std::wstring Explained(const std::wstring& name) { return L"Starts " + name + L"."; }
    static std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

    // The thread's apartment, as the settings program's entry makes it.
    CcComInit com_;
    testsupport::StartMenuFixture menus_;
    testsupport::TempDir folder_;
    testsupport::TestRegistryKey key_;
    std::wstring settingsPath_;
    std::unique_ptr<CTextMgr> texts_;
    std::unique_ptr<settings::CSettingsProgram> program_;
    std::unique_ptr<settings::CAssignmentDialog> dialog_;
    HWND window_ = nullptr;
    // The working records, as the main dialog holds them: the assignment dialog's OK gives its record back.
    ButtonConfig records_[kButtonCount] = {};
};

// The Start Menu most tests use, with names that show as themselves:
//   common: Programs\Office\Writer, Programs\Office\Notes.txt, Programs\Same Name, Calc
//   user:   Programs\Games\Chess, Programs\Same Name
// ("Same Name" is in both: two catalogue entries of one display name, one tree item.)
class ChoiceTest : public AssignmentDialogTest {
protected:
    ChoiceTest();

    std::wstring writer_, notes_, commonSame_, calc_, chess_, userSame_, games_;
};

}  // namespace settingstest
