// The entry choice of the assignment dialog: following the views' selections, switching between the
// three view styles, finding a program in the catalogue, the explanation that follows the command line,
// and files dropped on the command-line field.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "AssignmentDialog.h"
#include "ButtonRules.h"
#include "CcString.h"
#include "CommandLine.h"
#include "Messages.h"
#include "TextKeys.h"
#include "resource.h"

namespace settings {

namespace {

bool SameText(const wchar_t* a, const wchar_t* b) { return a && b && lstrcmpW(a, b) == 0; }

}  // namespace

void CAssignmentDialog::ExplainProgram(const wchar_t* name, wchar_t (&out)[kTextChars]) {
    ComposeProgramExplanation(m_program.GetTexts().Text(textkey::kMsgIsStarted).c_str(), name, out);
}

void CAssignmentDialog::PlaceEntryView(int viewId) {
    HWND dialog = GetWindow();
    RECT button = {};
    RECT window = {};
    RECT radio = {};
    GetWindowRect(GetItem(IDC_ASSIGNMENT_CHG_VIEWSTYLE), &button);
    GetWindowRect(dialog, &window);
    // Below the views' label where the dialog has one, else below the application mode.
    HWND label = GetItem(IDC_ASSIGNMENT_ENTRIES_LABEL);
    GetWindowRect(label ? label : GetItem(IDC_ASSIGNMENT_RADIO_APP), &radio);
    TITLEBARINFO title = {};
    title.cbSize = sizeof title;
    static_assert(sizeof(TITLEBARINFO) == 44, "the title bar structure");
    GetTitleBarInfo(dialog, &title);
    // Between the application radio button (or the label) and the view-style button, as wide as that
    // button.
    const int x = button.left - window.left - 2;
    const int y = radio.bottom - title.rcTitleBar.bottom + 2;
    const int width = button.right - button.left - 4;
    const int height = button.top - radio.bottom - 3;
    MoveWindow(GetItem(viewId), x, y, width, height, TRUE);
}

int CAssignmentDialog::SelectEntryInList(const wchar_t* path) {
    // The selection below makes the list report to this dialog, which rewrites the state: work on a copy.
    wchar_t wanted[kTextChars];
    CopyField(wanted, path);
    const CcStringPath wantedPath(wanted);
    const CcStringPath title = wantedPath.GetFileTitle();
    const CcStringPath name = wantedPath.GetFileName();
    const CStartMenuCatalogue& catalogue = m_program.GetCatalogue();
    const unsigned count = m_listedEntries;

    int found = -1;
    for (unsigned i = 0; i < count && found < 0; ++i) {
        if (SameText(catalogue.GetEntry(i).Path, wanted)) {
            found = static_cast<int>(i);
        }
    }
    for (unsigned i = 0; i < count && found < 0; ++i) {
        if (SameText(catalogue.NameOf(i), title.GetString())) {
            found = static_cast<int>(i);
        }
    }
    for (unsigned i = 0; i < count && found < 0; ++i) {
        const wchar_t* entryPath = catalogue.GetEntry(i).Path;
        if (entryPath && lstrcmpW(CcStringPath(entryPath).GetFileName().GetString(), name.GetString()) == 0) {
            found = static_cast<int>(i);
        }
    }

    HWND list = GetItem(IDC_ENTRY_LIST);
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    if (found >= 0) {
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(found), reinterpret_cast<LPARAM>(&state));
        SetFocus(list);
        SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(found), FALSE);
        return 1;
    }
    // Item -1: every item at once.
    state.state = 0;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    m_state.SelectedPath[0] = L'\0';
    m_state.SavedExplanation[0] = L'\0';
    m_state.SelectedDisplayName[0] = L'\0';
    return 0;
}

void CAssignmentDialog::SelectTreeItem(HTREEITEM item) {
    SendDlgItemMessageW(GetWindow(), IDC_ENTRY_TREE, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

void CAssignmentDialog::OnListNotify(int item) {
    if (item < 0 || static_cast<unsigned>(item) >= m_listedEntries) {
        return;
    }
    // The item is the catalogue entry at its position: its own name and path, whatever other entry
    // has the same name.
    const CStartMenuCatalogue& catalogue = m_program.GetCatalogue();
    const auto index = static_cast<unsigned>(item);
    wchar_t name[kTextChars];
    CopyField(name, catalogue.NameOf(index));
    if (!name[0]) {
        return;  // a file gone before its name was asked for
    }
    // A path cut to the field would name another file.
    const wchar_t* entryPath = catalogue.GetEntry(index).Path;
    wchar_t path[kTextChars] = L"";
    if (entryPath && wcslen(entryPath) < static_cast<size_t>(kTextChars)) {
        wcscpy(path, entryPath);
    }
    CopyField(m_state.SelectedDisplayName, name);
    ShowChosenEntry(name, path);
    FollowProgramChoice();
}

void CAssignmentDialog::OnTreeSelectionChanged() {
    CStartMenu* menu = m_state.StartMenu.get();
    // A folder, or no selected item (all bits set), changes nothing.
    if (!menu || (menu->GetSelectedAttributes() & FILE_ATTRIBUTE_DIRECTORY)) {
        return;
    }
    wchar_t path[kTextChars] = L"";
    menu->GetSelectedPath(path);
    wchar_t name[kTextChars] = L"";
    menu->GetSelectedName(name);
    CopyField(m_state.SelectedDisplayName, name);
    ShowChosenEntry(name, path);
    FollowProgramChoice();
}

void CAssignmentDialog::ShowChosenEntry(const wchar_t* name, const wchar_t* path) {
    SetDlgItemTextW(GetWindow(), IDC_ASSIGNMENT_CMDLINE, CcStringPath(path).Quote().GetString());
    wchar_t explanation[kTextChars];
    ExplainProgram(name, explanation);
    SetDlgItemTextW(GetWindow(), IDC_ASSIGNMENT_EXPLANATION, explanation);
    CopyField(m_state.SavedExplanation, explanation);
    CopyField(m_state.SelectedPath, path);
}

void CAssignmentDialog::CycleViewStyle() {
    HWND dialog = GetWindow();
    HWND list = GetItem(IDC_ENTRY_LIST);
    HWND tree = GetItem(IDC_ENTRY_TREE);
    HWND button = GetItem(IDC_ASSIGNMENT_CHG_VIEWSTYLE);
    // The command line whole: a stored record shows up to kCommandLineChars - 1 characters there, and a
    // cut text put back would be saved cut by OK.
    const std::wstring explanation = WindowText(GetItem(IDC_ASSIGNMENT_EXPLANATION));
    const std::wstring commandLine = WindowText(GetItem(IDC_ASSIGNMENT_CMDLINE));
    // The selections below rewrite the state as they report: look for a copy. Both fields are put back
    // afterwards, so nothing the views report meanwhile is a choice.
    wchar_t program[kTextChars];
    CopyField(program, m_state.SelectedPath);
    const FillingFields filling(*this);

    switch (m_state.CurrentViewStyle) {
    case ViewStyle::Icons: {
        m_state.CurrentViewStyle = ViewStyle::Report;
        SendMessageW(list, LVM_DELETECOLUMN, 0, 0);
        ShowReportStyle();
        SetItemTextFor(IDC_ASSIGNMENT_CHG_VIEWSTYLE, textkey::kViewStyleToTree);
        if (!SelectEntryInList(program)) {
            SetFocus(button);
        }
        break;
    }
    case ViewStyle::Report: {
        m_state.CurrentViewStyle = ViewStyle::Tree;
        ShowWindow(list, SW_HIDE);
        PlaceEntryView(IDC_ENTRY_TREE);
        SetItemTextFor(IDC_ASSIGNMENT_CHG_VIEWSTYLE, textkey::kViewStyleToIcon);
        ShowWindow(tree, SW_SHOW);
        HTREEITEM item = nullptr;
        if (m_state.StartMenu && m_state.StartMenu->FindItemByPath(program, &item)) {
            SelectTreeItem(item);
            SetFocus(tree);
        } else {
            SetFocus(button);
            m_state.SelectedDisplayName[0] = L'\0';
        }
        break;
    }
    default: {
        m_state.CurrentViewStyle = ViewStyle::Icons;
        ShowWindow(tree, SW_HIDE);
        PlaceEntryView(IDC_ENTRY_LIST);
        SendMessageW(list, LVM_ARRANGE, LVA_DEFAULT, 0);
        SetWindowLongPtrW(list, GWL_STYLE, GetWindowLongPtrW(list, GWL_STYLE) & ~static_cast<LONG_PTR>(LVS_REPORT));
        SetItemTextFor(IDC_ASSIGNMENT_CHG_VIEWSTYLE, textkey::kViewStyleToReport);
        ShowWindow(list, SW_SHOW);
        if (!SelectEntryInList(program)) {
            SetFocus(button);
        }
        break;
    }
    }
    SetDlgItemTextW(dialog, IDC_ASSIGNMENT_EXPLANATION, explanation.c_str());
    SetDlgItemTextW(dialog, IDC_ASSIGNMENT_CMDLINE, commandLine.c_str());
}

void CAssignmentDialog::UpdateExplanationFromCommandLine() {
    HWND dialog = GetWindow();
    wchar_t commandLine[kTextChars];
    GetDlgItemTextW(dialog, IDC_ASSIGNMENT_CMDLINE, commandLine, kTextChars);
    wchar_t explanation[kTextChars] = L"";
    wchar_t program[kTextChars] = L"";
    if (commandLine[0]) {
        // Quoted as a whole, an unquoted path with blanks reads as one token.
        const CcStringPath quoted = CcStringPath(commandLine).Quote();
        SplitCommandLine(quoted.GetString(), &program, nullptr);
        const CcStringPath title = CcStringPath(program).GetFileTitle();
        if (!title.IsEmpty()) {
            ExplainProgram(title.GetString(), explanation);
        }
    }
    SetDlgItemTextW(dialog, IDC_ASSIGNMENT_EXPLANATION, explanation);
    CopyField(m_state.SavedExplanation, explanation);
    CopyField(m_state.SelectedPath, program);
}

void CAssignmentDialog::TakeDroppedFile(const wchar_t* path) {
    TakeDroppedFileIntoFields(path);
    // The program the fields name once the views have had their say.
    FollowProgramChoice();
}

void CAssignmentDialog::TakeDroppedFileIntoFields(const wchar_t* path) {
    const FillingFields filling(*this);
    HWND dialog = GetWindow();
    const CcStringPath file(path);
    const CcStringPath quoted = file.Quote();
    const CcStringPath title = file.GetFileTitle();
    SetDlgItemTextW(dialog, IDC_ASSIGNMENT_CMDLINE, quoted.GetString());
    wchar_t explanation[kTextChars];
    ExplainProgram(title.GetString(), explanation);
    SetDlgItemTextW(dialog, IDC_ASSIGNMENT_EXPLANATION, explanation);
    CopyField(m_state.SavedExplanation, explanation);
    CopyField(m_state.SelectedPath, path);
    if (m_state.CurrentViewStyle == ViewStyle::Tree) {
        HTREEITEM item = nullptr;
        if (m_state.StartMenu && m_state.StartMenu->FindItemByFileTitle(title.GetString(), &item)) {
            // The tree reports the selection and fills the fields from its entry.
            SelectTreeItem(item);
        } else {
            m_state.SelectedDisplayName[0] = L'\0';
            SetDlgItemTextW(dialog, IDC_ASSIGNMENT_CMDLINE, quoted.GetString());
            UpdateExplanationFromCommandLine();
        }
    } else if (!SelectEntryInList(path)) {
        SetDlgItemTextW(dialog, IDC_ASSIGNMENT_CMDLINE, quoted.GetString());
        UpdateExplanationFromCommandLine();
    }
    SetFocus(GetItem(IDC_ASSIGNMENT_CMDLINE));
}

bool IsValidDropBlock(HDROP drop, UINT* names) {
    // What the shell sends: a global memory block that starts with a DROPFILES header, whose offset
    // leads to a list of names inside the block that ends with an empty name. Anything else is left
    // alone, not read and not freed.
    if (names) {
        *names = 0;
    }
    if (!drop) {
        return false;
    }
    const SIZE_T size = GlobalSize(drop);
    if (size < sizeof(DROPFILES)) {
        return false;
    }
    const auto* block = static_cast<const BYTE*>(GlobalLock(drop));
    if (!block) {
        return false;
    }
    const auto* header = reinterpret_cast<const DROPFILES*>(block);
    bool valid = false;
    UINT counted = 0;
    const SIZE_T offset = header->pFiles;
    if (offset >= sizeof(DROPFILES) && offset < size) {
        const SIZE_T charSize = header->fWide ? sizeof(wchar_t) : sizeof(char);
        // Two characters of zero in a row (or a zero at the start: no names) end the list.
        bool previousZero = false;
        for (SIZE_T at = offset; at + charSize <= size; at += charSize) {
            wchar_t character = 0;
            memcpy(&character, block + at, charSize);  // an odd offset is allowed: no aligned read
            const bool zero = character == 0;
            if (zero && (previousZero || at == offset)) {
                valid = true;
                break;
            }
            if (zero) {
                ++counted;
            }
            previousZero = zero;
        }
    }
    GlobalUnlock(drop);
    if (valid && names) {
        *names = counted;
    }
    return valid;
}

void CAssignmentDialog::OnDropFiles(HDROP drop) {
    UINT count = 0;
    if (!IsValidDropBlock(drop, &count)) {
        return;
    }
    // The count is the one walked inside the block. DragQueryFile is asked only about names that are
    // there: its own count of a list that starts with its end reads on past the block (Wine skips the
    // first, empty, name and counts whatever the memory after it holds).
    if (count >= 2) {
        ShowKeyMessage(m_program, GetItem(IDC_ASSIGNMENT_CMDLINE), textkey::kMsgTwoMoreFiles, MB_OK | MB_ICONINFORMATION);
    } else if (count == 1) {
        // A path longer than the field takes would be cut into the name of another file: not taken.
        const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
        wchar_t path[kTextChars];
        if (length > 0 && length < static_cast<UINT>(kTextChars) && DragQueryFileW(drop, 0, path, kTextChars) == length) {
            TakeDroppedFile(path);
        }
    }
    DragFinish(drop);
}

LRESULT CALLBACK CAssignmentDialog::CommandLineFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                    DWORD_PTR data) {
    // The dialog removes the subclass at its WM_DESTROY, before its object lets go of the window.
    auto* dialog = reinterpret_cast<CAssignmentDialog*>(data);
    if (message == WM_DROPFILES && dialog) {
        dialog->OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    }
    return DefSubclassProc(field, message, wParam, lParam);
}

}  // namespace settings
