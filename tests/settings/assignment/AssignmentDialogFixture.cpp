/*
 * Opens the assignment dialog over a temporary settings file, a test registry key and a Start Menu
 * built on disk, and reads and drives its controls with window messages. The constructor writes
 * the settings file before it creates the text manager and the program, which are both given its
 * path. Opening creates a modeless dialog for one button, and the text, list and tree helpers
 * address that dialog's window, so they need it open. A dialog ended by OK copies its record into
 * the shared working records, where the tests look; Cancel copies nothing. A derived fixture fills
 * the Start Menus and scans them before a test opens a dialog.
 */
#include "AssignmentDialogFixture.h"

#include <shlobj.h>

#include <cstring>

#include "SettingsTestSupport.h"
#include "TextKeys.h"
#include "resource.h"

namespace settingstest {

// Tests depend on the positions: code 33 belongs to index 2, and the 0 at index 3 stands in front
// of 36 at index 4.
const KeyboardEvent kKeyboardEvents[5] = {
    {L"Brighter", L"Makes it brighter", 1000},
    {L"Darker", L"Makes it darker", 1001},
    {L"Page Up", L"Scrolls up", 33},
    {L"Nothing", L"Has no value", 0},
    {L"Home", L"Jumps home", 36},
};

void SendDroppedFiles(HWND target, const std::vector<std::wstring>& files) {
    std::wstring list;
    for (const std::wstring& file : files) {
        list += file;
        list.push_back(L'\0');
    }
    list.push_back(L'\0');
    // For the single name "C:\a" the list is 4 characters, its 0 and the closing 0: 6 wide
    // characters, so 12 bytes after the header.
    const size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    ASSERT_NE(memory, nullptr);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    // An offset in bytes from the start of the block, not a pointer: the names begin right behind
    // the header.
    header->pFiles = sizeof(DROPFILES);
    header->pt = {10, 10};
    header->fNC = FALSE;
    header->fWide = TRUE;
    memcpy(reinterpret_cast<BYTE*>(header) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    // Sent, not posted, so the drop has been handled on return. The handle now belongs to the
    // receiver and is not freed here.
    SendMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

AssignmentDialogTest::AssignmentDialogTest() {
    settingsPath_ = folder_.File(L"ShortcutButton.ini");
    WriteSettings();
    texts_ = std::make_unique<CTextMgr>(settingsPath_.c_str());
    program_ = std::make_unique<settings::CSettingsProgram>(GetModuleHandleW(nullptr), *texts_, settingsPath_.c_str(),
                                                            key_.SubKey().c_str());
    // Each button starts enabled, in keyboard mode and with code 1000, so a test sets only the
    // record it is about.
    for (int button = 1; button <= 5; ++button) {
        SetRecord(button, 1, 1, L"", L"", L"", 1000, 0);
    }
}

// The dialog refers to records_, which is declared after dialog_ and would be destroyed before it.
// Resetting here ends the dialog while records_ and program_ still exist.
AssignmentDialogTest::~AssignmentDialogTest() { dialog_.reset(); }

void AssignmentDialogTest::WriteSettings(const std::map<std::wstring, std::wstring>& overrides) {
    std::map<std::wstring, std::wstring> texts;
    texts[textkey::kMsgIsStarted] = kIsStarted;
    for (int i = 0; i < 5; ++i) {
        texts[testsupport::Format(L"MY_KBEVENT_STR%d", i)] = kKeyboardEvents[i].name;
        texts[testsupport::Format(L"MY_KBEVENT_EXP%d", i)] = kKeyboardEvents[i].explanation;
        texts[testsupport::Format(L"MY_KBEVENT_VALUE%d", i)] = std::to_wstring(kKeyboardEvents[i].value);
    }
    // Applied last, so an override replaces the default of the same key; an empty name makes a gap
    // in the event list. The file is written anew by each call, so overrides of an earlier call
    // are gone.
    for (const auto& [key, value] : overrides) {
        texts[key] = value;
    }
    testsupport::WriteUtf16File(settingsPath_, SettingsFileText(0, texts));
}

void AssignmentDialogTest::ScanCatalogue() {
    Catalogue().ClearCatalogue();
    Catalogue().ScanStartMenuEntries();
}

void AssignmentDialogTest::SetRecord(int button, int enable, int action, const std::wstring& program,
                                 const std::wstring& cmdLine, const std::wstring& explanation, int scanCode,
                                 int viewStyle, const std::wstring& currentDir) {
    ButtonConfig& record = Record(button);
    record.EnableButton = enable;
    record.EnableAction = action;
    // lstrcpynW copies at most kTextChars - 1 characters and adds the 0, so a longer text is cut
    // instead of running into the next field.
    lstrcpynW(record.Program, program.c_str(), kTextChars);
    lstrcpynW(record.CmdLine, cmdLine.c_str(), kTextChars);
    lstrcpynW(record.Explanation, explanation.c_str(), kTextChars);
    lstrcpynW(record.CurrentDir, currentDir.c_str(), kTextChars);
    record.ScanCode = scanCode;
    record.ViewStyle = viewStyle;
}

namespace {

// The assignment dialog as the main dialog uses it: ended by OK, it gives its record back to the
// working records, where the tests look.
class ButtonDialogGivingBack : public settings::CAssignmentDialog {
public:
    ButtonDialogGivingBack(settings::CSettingsProgram& program, int button, ButtonConfig (&records)[kButtonCount])
        : CAssignmentDialog(program, button, RecordOf(records, button)), m_records(records) {}

protected:
    void OnDestroy() override {
        // The base class finishes first; its result then decides. Cancel leaves a result of 0, so
        // the working record stays as it was.
        CAssignmentDialog::OnDestroy();
        if (GetResult() == IDOK && GetButton() >= 1 && GetButton() <= kButtonCount) {
            m_records[GetButton() - 1] = GetRecord();
        }
    }

private:
    static const ButtonConfig& RecordOf(const ButtonConfig (&records)[kButtonCount], int button) {
        // Static, because a reference to it is returned: a button outside the range gets this
        // empty record instead of an index outside the array.
        static const ButtonConfig kNone = {};
        return button >= 1 && button <= kButtonCount ? records[button - 1] : kNone;
    }

    ButtonConfig (&m_records)[kButtonCount];
};

}  // namespace

void AssignmentDialogTest::Open(int button) {
    // The previous dialog goes before its successor is created, so a test may call Open several
    // times.
    dialog_.reset();
    dialog_ = std::make_unique<ButtonDialogGivingBack>(*program_, button, records_);
    window_ = dialog_->Create(GetModuleHandleW(nullptr), IDD_ASSIGNMENT, nullptr);
    // A failure returns from Open only; the calling test goes on.
    ASSERT_NE(window_, nullptr) << "error " << GetLastError();
}

void AssignmentDialogTest::Close() {
    if (IsOpen()) {
        Click(IDCANCEL);
    }
}

bool AssignmentDialogTest::TakeArrivedIcons() {
    if (!Catalogue().WaitForIcons(60000)) {
        return false;
    }
    // Every arrival is announced by now; the dialog takes them in slices, posting itself the rest.
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (IsOpen() && dialog_->GetIconsShown() < Catalogue().GetCount() && GetTickCount64() < deadline) {
        // Sleeps until a message arrives, at most a second, so that the loop gets back to its
        // deadline even when nothing comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
    }
    return IsOpen() && dialog_->GetIconsShown() == Catalogue().GetCount();
}

std::wstring AssignmentDialogTest::Text(int id) const {
    wchar_t text[2048] = L"";
    GetDlgItemTextW(window_, id, text, 2048);
    return text;
}

std::vector<int> AssignmentDialogTest::SelectedItems() const {
    std::vector<int> items;
    HWND list = Item(IDC_ENTRY_LIST);
    // The search begins behind the given item, so -1 starts at the top. With items 2 and 5
    // selected it runs -1, 2, 5 and ends on the -1 returned for no more.
    for (int item = -1;;) {
        item = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(item), LVNI_SELECTED));
        if (item < 0) {
            break;
        }
        items.push_back(item);
    }
    return items;
}

std::wstring AssignmentDialogTest::ItemText(int item) const {
    wchar_t text[MAX_PATH] = L"";
    LVITEMW data = {};
    data.iSubItem = 0;
    data.pszText = text;
    data.cchTextMax = MAX_PATH;
    SendMessageW(Item(IDC_ENTRY_LIST), LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&data));
    return text;
}

int AssignmentDialogTest::ItemImage(int item) const {
    LVITEMW data = {};
    data.mask = LVIF_IMAGE;
    data.iItem = item;
    SendMessageW(Item(IDC_ENTRY_LIST), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
    return data.iImage;
}

void AssignmentDialogTest::SelectItem(int item) const {
    HWND list = Item(IDC_ENTRY_LIST);
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    // An index of -1, which CatalogueIndex returns for an unknown path, would address every item
    // of the list; check it first.
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state));
}

int AssignmentDialogTest::CatalogueIndex(const std::wstring& path) const {
    // Compares whole paths exactly, case included, and returns the first match.
    for (unsigned i = 0; i < Catalogue().GetCount(); ++i) {
        if (path == Catalogue().GetEntry(i).Path.Get()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::wstring AssignmentDialogTest::DisplayName(int index) const {
    // The name the list shows: the loaded one, or worked out as the list drew it.
    return Catalogue().NameOf(static_cast<unsigned>(index));
}

HTREEITEM AssignmentDialogTest::TreeItem(const std::wstring& path) const {
    // Null once the dialog has closed, and then the result is null too.
    CStartMenu* menu = dialog_->GetState().StartMenu.get();
    // The tree is filled as its folders are opened: the lookup opens those down to the item, as a user
    // would, and finds nothing for a path the tree does not show.
    HTREEITEM item = nullptr;
    return menu && menu->FindItemByPath(path.c_str(), &item) ? item : nullptr;
}

void AssignmentDialogTest::SelectTreeItem(HTREEITEM item) const {
    // Setting the caret item notifies the dialog of the new selection, so its handling runs before
    // this returns.
    SendMessageW(Item(IDC_ENTRY_TREE), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

HTREEITEM AssignmentDialogTest::TreeSelection() const {
    return reinterpret_cast<HTREEITEM>(SendMessageW(Item(IDC_ENTRY_TREE), TVM_GETNEXTITEM, TVGN_CARET, 0));
}

ChoiceTest::ChoiceTest() {
    const std::wstring& common = menus_.Common();
    const std::wstring& user = menus_.User();
    menus_.MakeFolder(common, L"Programs\\Office");
    writer_ = menus_.MakeFile(common, L"Programs\\Office\\Writer");
    notes_ = menus_.MakeFile(common, L"Programs\\Office\\Notes.txt");
    commonSame_ = menus_.MakeFile(common, L"Programs\\Same Name");
    calc_ = menus_.MakeFile(common, L"Calc");
    games_ = menus_.MakeFolder(user, L"Programs\\Games");
    chess_ = menus_.MakeFile(user, L"Programs\\Games\\Chess");
    userSame_ = menus_.MakeFile(user, L"Programs\\Same Name");
    // Last, because the scan lists what is on disk at that moment; a file made later is absent
    // until the next scan.
    ScanCatalogue();
}

}  // namespace settingstest
