#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ButtonStore.h"
#include "SettingsTransfer.h"

namespace settings {

// The working copies of the programs' own settings while the main dialog is open: one copy of each
// program's key (the stored ones, the ones added here and the ones an import brought), and the programs
// removed here. Nothing reaches the registry before Save, which writes them all at once.
//
// A button has its own setting in a program when its copy holds "Btn<n>EnableButton", as the agent reads
// the key; a button without it follows the general setting.
class CProgramCopies {
public:
    // The stored programs' keys below `programsKey`; false, with no copies, when a key exists but cannot
    // be read, and when more than kMaxProgramKeys are stored (put there by hand): the dialog then offers
    // no program rather than some of them, and a save that would write a program is refused
    // (transfer::Result::TooManyStoredPrograms), so that none is lost unseen.
    bool Load(CButtonStore& store, const wchar_t* programsKey);
    // Done when the last Load took every stored program (or before any); otherwise why it took none
    // (transfer::Result::ReadFailed or TooManyStoredPrograms), so that an export fails rather than leave
    // them out.
    transfer::Result LoadResult() const { return m_loadResult; }

    // The programs shown, in their order (removed ones left out): their file names.
    std::vector<std::wstring> Names() const;
    // Whether `name` is shown, compared without case.
    bool Has(const std::wstring& name) const;
    // Adds a program without buttons of its own (or shows one removed here again, without its settings);
    // false when the name is no program key name or kMaxProgramKeys are shown already. An added
    // program's path, when given, is kept for its icon.
    bool Add(const std::wstring& name, const std::wstring& path = std::wstring());
    // Removes a shown program: Save deletes its settings.
    void Remove(const std::wstring& name);
    // The full path a program was added with in this session; empty for the others.
    std::wstring PathOf(const std::wstring& name) const;

    // Whether `button` (1..5) has its own setting in the shown program `name`: for the press (the button's
    // own setting), or for a held or double gesture, which a program's key owns each on its own (its
    // EnableButton is there).
    bool IsOwn(const std::wstring& name, int button, Gesture gesture = Gesture::Press) const;
    // The program's own setting of `button` as a record of every gesture, read as the agent reads it: a
    // missing number is 255, a missing text empty; a held or double gesture that the copy does not own is
    // `general`'s (the settings key's, which the agent then acts on). `general` also gives the fields that
    // no program's key holds (the view style).
    ButtonConfig RecordOf(const std::wstring& name, int button, const ButtonConfig& general) const;
    // Gives `button` its own setting `record` in the program, all three gestures: every value of a
    // program's key of the press and of each held or double gesture that is not blank, and of a blank
    // one its EnableButton as 0 alone (not set in this program, whatever the settings key sets). With
    // `record` null, lets it follow the general setting again (the button's values of every gesture leave
    // the copy).
    void SetRecord(const std::wstring& name, int button, const ButtonConfig* record);

    // Lays the programs of a file over the copies, as an import does: a value the file holds (of any
    // gesture) replaces the copy's, the others stay; a program removed here comes back with only the
    // file's values. Programs beyond kMaxProgramKeys are taken too, and Save then refuses to write
    // (transfer::Result::TooManyPrograms).
    void Merge(const std::vector<transfer::ProgramValues>& imported);
    // What the copies would leave below the programs key: for an export.
    std::vector<transfer::ProgramValues> Shown() const;
    // Writes every changed copy and deletes the removed programs' settings, all or nothing
    // (transfer::WriteToStore). A button changed here (SetRecord) then holds exactly its copy's values;
    // the values of the others are written as read or imported and otherwise left alone. Done when there
    // was nothing to write.
    transfer::Result Save(CButtonStore& store, const wchar_t* programsKey);
    // The same, and in the same all-or-nothing write the settings key's values `general` (what the
    // dialog's OK writes there, transfer::FromSavedRecords) through `store`: a program's key that cannot
    // be written leaves the settings key as it was, and the other way round.
    transfer::Result Save(CButtonStore& store, const wchar_t* programsKey, const transfer::Values& general);

private:
    struct Copy {
        transfer::ProgramValues key;
        std::wstring path;
        // Changed since it was read: only such copies are written.
        bool changed = false;
        // The buttons whose values were set here or imported (bit n-1 for button n): only theirs are
        // written, so that a value read with less than it holds (a number's high bits, which the agent
        // drops) stays as stored where nobody touched it.
        unsigned touchedButtons = 0;
    };
    Copy* Find(const std::wstring& name);
    const Copy* Find(const std::wstring& name) const;
    int ShownCount() const;

    std::vector<Copy> m_copies;
    transfer::Result m_loadResult = transfer::Result::Done;
};

}  // namespace settings
