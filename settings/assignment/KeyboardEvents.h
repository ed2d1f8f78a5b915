#pragma once

#include <string>
#include <vector>

#include "SettingsProgram.h"

namespace settings {

// One entry of the language file's keyboard-event list: a single key's value, or a key combination.
struct KeyboardEventEntry {
    std::wstring name;
    int value = 0;      // 0 for none
    std::wstring keys;  // the combination's canonical text; empty for none (or one that is no combination)
};

// The list in key order, from index 0 up to the first index without a name, at most kKeyboardEventLimit.
std::vector<KeyboardEventEntry> ReadKeyboardEvents(CSettingsProgram& program);

// The entry that sends what `record` sends. A combination's is the entry with the same combination, or
// kOtherCombination. A single key's is the first index whose value it is, searched in the file's values
// past the listed names too (combination entries skipped); a value of 0 (or none) ends the search at the
// first entry. An index past the list is kNoKeyboardEvent: the list shows no selection.
inline constexpr int kNoKeyboardEvent = -1;
inline constexpr int kOtherCombination = -2;
int FindKeyboardEvent(CSettingsProgram& program, const std::vector<KeyboardEventEntry>& entries,
                      const ButtonConfig& record);

// What the main dialog's row says of a keyboard event: the explanation; for a combination the entry's
// name (or the explanation when no entry has it) followed by the combination in parentheses.
std::wstring KeyboardEventRowText(CSettingsProgram& program, const ButtonConfig& record);

}  // namespace settings
