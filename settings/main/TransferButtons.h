#pragma once

#include <windows.h>
#include <commdlg.h>

#include <functional>
#include <string>

#include "SettingsProgram.h"
#include "SettingsTransfer.h"
#include "WorkingSettings.h"

namespace settings {

// Whether taking an import changes what a button's gesture starts, from its record `before` (the working
// copy as it stands) to `after` (what OK would save with the import): true when `after` starts a program
// (enabled or set, a program start, a program named) and its enabling, kind, program, command line or
// working folder differ from `before`'s. A gesture switched to a key, or off, starts nothing that needs
// asking about. The import's question lists exactly these gestures, in the settings key and in every
// program's own setting.
bool ImportChangesStart(const GestureConfig& before, const GestureConfig& after);

// The texts of the import's question's lines: the working folder's label, and each gesture's name
// ("held:"; empty for the press, which the line names by its button alone).
struct ImportQuestionTexts {
    std::wstring folder;
    std::wstring gesture[kGestureCount];
};
// The lines of the gestures whose start the import changes, one per line: `before` and `beforePrograms`
// are the working copies as they stand, `after` and `afterPrograms` what OK would save once the file is
// taken. A settings key's gesture is listed when its start differs (ImportChangesStart); a program's
// gesture when the program's key owns it after the import (IsOwn) and it starts a program other than
// its own setting did before. A gesture that followed the general setting had no start of its own: made
// its own with a start, it is listed even when that start is the general one's (a later change of the
// general one no longer reaches it). Empty when the import changes no start.
std::wstring ImportedStarts(const ButtonConfig (&before)[kButtonCount], const ButtonConfig (&after)[kButtonCount],
                            const CProgramCopies& beforePrograms, const CProgramCopies& afterPrograms,
                            const ImportQuestionTexts& texts);

// A message box over `owner` that says why `result` failed, with the value's name of `problem` when it
// has one; nothing for a result without a message.
void ShowTransferProblem(CSettingsProgram& program, HWND owner, transfer::Result result,
                         const transfer::Problem& problem);

// "Export..." and "Import..." between Default and OK: the working settings to a registry script and back.
// Made at run time; they answer their own commands.
class CTransferButtons {
public:
    // The system's file dialog for the export (`save`) or the import, `path` the file chosen; false when
    // the user cancels, or (after a message) when the dialog fails.
    using ChooseFile = std::function<bool(bool save, wchar_t (&path)[MAX_PATH])>;
    // Shows the file dialog itself: true when a file was chosen; otherwise `error` holds the common
    // dialogs' extended error, 0 when the user cancelled.
    using RunFileDialog = std::function<bool(OPENFILENAMEW& choice, bool save, DWORD& error)>;

    CTransferButtons(CSettingsProgram& program, CWorkingSettings& working, ChooseFile chooseFile,
                     std::function<void()> imported)
        : m_program(program), m_working(working), m_chooseFile(std::move(chooseFile)),
          m_imported(std::move(imported)) {}

    // Makes the buttons after Default in the tab order.
    void Create(HWND dialog);
    void Place();
    bool OnCommand(int id);

    // Export: the working records and the sound switch to `path`, and the programs' own settings as the
    // working copies hold them. On failure a message box says why. Done or the failure.
    transfer::Result ExportTo(const wchar_t* path);
    // Import: reads and checks the whole file; only when it is accepted, and the user agrees to the
    // programs it makes the buttons start (a question lists them, when there are any), does it become the
    // working settings (then the dialog shows them). On refusal a message box says why and nothing
    // changes. True when the file's settings were taken.
    bool ImportFrom(const wchar_t* path);

    // The file choice as the program makes it, shown by `run`.
    bool ChooseWith(bool save, wchar_t (&path)[MAX_PATH], const RunFileDialog& run);

private:
    CSettingsProgram& m_program;
    CWorkingSettings& m_working;
    ChooseFile m_chooseFile;
    std::function<void()> m_imported;
    HWND m_dialog = nullptr;
};

}  // namespace settings
