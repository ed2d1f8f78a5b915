#include "KeyboardEvents.h"

#include "KeyCombination.h"
#include "TextKeys.h"

namespace settings {

using textkey::IndexedKey;

std::vector<KeyboardEventEntry> ReadKeyboardEvents(CSettingsProgram& program) {
    std::vector<KeyboardEventEntry> entries;
    wchar_t text[kUiTextChars];
    for (int index = 0; index < textkey::kKeyboardEventLimit; ++index) {
        program.CopyText(IndexedKey(textkey::kKeyboardEventName, index).text, text, kUiTextChars);
        if (!text[0]) {
            break;
        }
        KeyboardEventEntry entry;
        entry.name = text;
        program.CopyText(IndexedKey(textkey::kKeyboardEventValue, index).text, text, kUiTextChars);
        entry.value = ParseSettingNumber(text);
        program.CopyText(IndexedKey(textkey::kKeyboardEventKeys, index).text, text, kUiTextChars);
        entry.keys = keys::CanonicalKeyCombination(text);
        entries.push_back(entry);
    }
    return entries;
}

int FindKeyboardEvent(CSettingsProgram& program, const std::vector<KeyboardEventEntry>& entries,
                      const ButtonConfig& record) {
    const std::wstring keys = keys::CanonicalKeyCombination(record.Keys);
    if (!keys.empty()) {
        for (size_t index = 0; index < entries.size(); ++index) {
            if (entries[index].keys == keys) {
                return static_cast<int>(index);
            }
        }
        return kOtherCombination;
    }
    wchar_t text[kUiTextChars];
    for (int index = 0;; ++index) {
        if (static_cast<size_t>(index) < entries.size()) {
            if (!entries[static_cast<size_t>(index)].keys.empty()) {
                continue;
            }
        } else {
            program.CopyText(IndexedKey(textkey::kKeyboardEventKeys, index).text, text, kUiTextChars);
            if (!keys::CanonicalKeyCombination(text).empty()) {
                continue;
            }
        }
        program.CopyText(IndexedKey(textkey::kKeyboardEventValue, index).text, text, kUiTextChars);
        const int value = ParseSettingNumber(text);
        if (value == 0) {
            return 0;
        }
        if (value == record.ScanCode) {
            return static_cast<size_t>(index) < entries.size() ? index : kNoKeyboardEvent;
        }
    }
}

std::wstring KeyboardEventRowText(CSettingsProgram& program, const ButtonConfig& record) {
    const std::wstring keys = keys::CanonicalKeyCombination(record.Keys);
    if (keys.empty()) {
        return record.Explanation;
    }
    const std::vector<KeyboardEventEntry> entries = ReadKeyboardEvents(program);
    const int entry = FindKeyboardEvent(program, entries, record);
    const std::wstring name = entry >= 0 ? entries[static_cast<size_t>(entry)].name : std::wstring(record.Explanation);
    return name.empty() ? keys : name + L" (" + keys + L")";
}

}  // namespace settings
