#include "TransferButtons.h"

#include <cwchar>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ButtonRules.h"
#include "FileDialog.h"
#include "MainLayout.h"
#include "RunTimeControls.h"
#include "TextKeys.h"
#include "resource.h"

namespace settings {

void ShowTransferProblem(CSettingsProgram& program, HWND owner, transfer::Result result,
                         const transfer::Problem& problem) {
    const wchar_t* key = transfer::MessageKey(result);
    if (!key) {
        return;
    }
    std::wstring message = program.Text(key);
    if (!problem.value.empty()) {
        // The value's name as the file wrote it, copied as it stands.
        message += L"\r\n\r\n";
        message += problem.value.substr(0, 260);
    }
    MessageBoxW(owner, message.c_str(), program.Text(textkey::kMsgBoxTitle).c_str(), MB_OK | MB_ICONWARNING);
}

bool ImportChangesStart(const GestureConfig& before, const GestureConfig& after) {
    // As the agent acts on them: enabled (a held or double gesture set) by any number but 0, a program
    // start by EnableAction 0.
    const auto startOf = [](const GestureConfig& record) {
        return std::make_tuple(AgentActsOn(record.EnableButton), IsAction(record.EnableAction, ActionKind::StartProgram), std::wstring(record.Program),
                               std::wstring(record.CmdLine), std::wstring(record.CurrentDir));
    };
    const bool starts = AgentActsOn(after.EnableButton) && IsAction(after.EnableAction, ActionKind::StartProgram) &&
                       after.Program[0] != L'\0';
    return starts && startOf(before) != startOf(after);
}

namespace {

// One line of the import's question: "[program ]n[ gesture]: "program" command line[ (folder label
// "folder")]", every hidden character shown as U+FFFD; `gestureLabel` names a held or double gesture
// ("held:"), empty for the press. A description in the file may say anything; this is what would run.
std::wstring StartLine(const std::wstring& programName, int button, const std::wstring& gestureLabel,
                       const GestureConfig& record, const std::wstring& folderLabel) {
    std::wstring line;
    if (!programName.empty()) {
        line = transfer::ShownPlainly(programName) + L" ";
    }
    line += std::to_wstring(button) + (gestureLabel.empty() ? L":" : L" " + gestureLabel);
    line += L" \"" + transfer::ShownPlainly(record.Program) + L"\"";
    if (record.CmdLine[0]) {
        line += L" " + transfer::ShownPlainly(record.CmdLine);
    }
    if (record.CurrentDir[0]) {
        line += L" (" + folderLabel + L" \"" + transfer::ShownPlainly(record.CurrentDir) + L"\")";
    }
    return line;
}

}  // namespace

std::wstring ImportedStarts(const ButtonConfig (&before)[kButtonCount], const ButtonConfig (&after)[kButtonCount],
                            const CProgramCopies& beforePrograms, const CProgramCopies& afterPrograms,
                            const ImportQuestionTexts& texts) {
    std::vector<std::wstring> lines;
    for (int button = 1; button <= kButtonCount; ++button) {
        for (Gesture gesture : kGestures) {
            const GestureConfig& now = GestureOf(after[button - 1], gesture);
            if (ImportChangesStart(GestureOf(before[button - 1], gesture), now)) {
                lines.push_back(StartLine(std::wstring(), button, texts.gesture[static_cast<int>(gesture)], now,
                                          texts.folder));
            }
        }
    }
    // A gesture that follows the general setting starts nothing of its own.
    const GestureConfig none = {};
    for (const std::wstring& name : afterPrograms.Names()) {
        for (int button = 1; button <= kButtonCount; ++button) {
            const ButtonConfig merged = afterPrograms.RecordOf(name, button, after[button - 1]);
            const ButtonConfig stored = beforePrograms.RecordOf(name, button, before[button - 1]);
            for (Gesture gesture : kGestures) {
                if (!afterPrograms.IsOwn(name, button, gesture)) {
                    continue;  // follows the general setting, whose line is above when it changes
                }
                const GestureConfig& now = GestureOf(merged, gesture);
                const GestureConfig& was =
                    beforePrograms.IsOwn(name, button, gesture) ? GestureOf(stored, gesture) : none;
                if (ImportChangesStart(was, now)) {
                    lines.push_back(StartLine(name, button, texts.gesture[static_cast<int>(gesture)], now, texts.folder));
                }
            }
        }
    }
    std::wstring text;
    for (const std::wstring& line : lines) {
        text += (text.empty() ? L"" : L"\r\n") + line;
    }
    return text;
}

namespace {

using namespace mainlayout;

// Between Default and OK, in the tab order after Default.
const RunTimeControl kTransferControls[] = {
    {IDC_EXPORT, L"Button", BS_PUSHBUTTON | WS_TABSTOP, 101, kBelowRowsTop, 80, 14, textkey::kExportButton},
    {IDC_IMPORT, L"Button", BS_PUSHBUTTON | WS_TABSTOP, 185, kBelowRowsTop, 80, 14, textkey::kImportButton},
};

}  // namespace

void CTransferButtons::Create(HWND dialog) {
    m_dialog = dialog;
    CreateRunTimeControlsAfter(dialog, m_program.GetModule(), m_program, kTransferControls,
                               GetDlgItem(dialog, IDC_DEFAULT));
}

void CTransferButtons::Place() { PlaceRunTimeControls(m_dialog, kTransferControls); }

bool CTransferButtons::OnCommand(int id) {
    if (id != IDC_EXPORT && id != IDC_IMPORT) {
        return false;
    }
    const bool save = id == IDC_EXPORT;
    wchar_t path[MAX_PATH] = L"";
    if (m_chooseFile(save, path)) {
        if (save) {
            ExportTo(path);
        } else {
            ImportFrom(path);
        }
    }
    return true;
}

transfer::Result CTransferButtons::ExportTo(const wchar_t* path) {
    transfer::Snapshot snapshot;
    m_working.ToSnapshot(snapshot);
    // The programs' own settings as the working copies hold them: what OK would leave in the registry;
    // when they could not all be read, no file rather than one without them.
    transfer::Result result = m_working.Programs().LoadResult();
    if (result == transfer::Result::Done) {
        snapshot.programs = m_working.Programs().Shown();
        result = transfer::WriteScript(path, snapshot);
    }
    if (result != transfer::Result::Done) {
        ShowTransferProblem(m_program, m_dialog, result, transfer::Problem());
    }
    return result;
}

bool CTransferButtons::ImportFrom(const wchar_t* path) {
    transfer::Snapshot snapshot;
    transfer::Problem problem;
    const transfer::Result result = transfer::ReadScript(path, snapshot, &problem);
    if (result != transfer::Result::Done) {
        ShowTransferProblem(m_program, m_dialog, result, problem);
        return false;
    }
    // What OK would save once the file is taken, compared with what it would save now.
    CWorkingSettings imported = m_working.WithImport(snapshot);
    ImportQuestionTexts texts;
    texts.folder = m_program.Text(textkey::kImportStartsFolder);
    texts.gesture[static_cast<int>(Gesture::Long)] = m_program.Text(textkey::kGestureRowLong);
    texts.gesture[static_cast<int>(Gesture::Double)] = m_program.Text(textkey::kGestureRowDouble);
    const std::wstring starts =
        ImportedStarts(m_working.Records(), imported.Records(), m_working.Programs(), imported.Programs(), texts);
    if (!starts.empty()) {
        const std::wstring message = m_program.Text(textkey::kMsgImportStarts) + L"\r\n\r\n" + starts +
                                     L"\r\n\r\n" + m_program.Text(textkey::kMsgImportStartsQuestion);
        if (MessageBoxW(m_dialog, message.c_str(), m_program.Text(textkey::kMsgBoxTitle).c_str(),
                        MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK) {
            return false;
        }
    }
    m_working = std::move(imported);
    m_imported();
    return true;
}

bool CTransferButtons::ChooseWith(bool save, wchar_t (&path)[MAX_PATH], const RunFileDialog& run) {
    if (save && !path[0]) {
        lstrcpynW(path, L"ButtonSettings.reg", MAX_PATH);
    }
    CFileChoice file(m_program, m_dialog, textkey::kTransferFilter, L"*.reg",
                     save ? textkey::kExportTitle : textkey::kImportTitle, path);
    OPENFILENAMEW& choice = file.Get();
    choice.lpstrDefExt = L"reg";
    // A shortcut chosen for an import is taken as the file it is (and refused), never followed.
    choice.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_DONTADDTORECENT |
                   (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_NODEREFERENCELINKS);
    DWORD error = 0;
    if (run(choice, save, error)) {
        return true;
    }
    // A dialog that could not be shown, or that failed, is not the user's Cancel: say so.
    if (error != 0) {
        m_program.ShowMessage(m_dialog, textkey::kMsgFileDialogFailed, MB_ICONWARNING);
    }
    return false;
}

}  // namespace settings
