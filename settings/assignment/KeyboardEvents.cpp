#include "KeyboardEvents.h"

#include "KeyCombination.h"
#include "TextKeys.h"

namespace settings {

using textkey::IndexedKey;

std::vector<KeyboardEventEntry> ReadKeyboardEvents(CSettingsProgram& program) {
    CTextMgr& texts = program.GetTexts();
    std::vector<KeyboardEventEntry> entries;
    for (int index = 0; index < textkey::kKeyboardEventLimit; ++index) {
        KeyboardEventEntry entry;
        entry.name = texts.Text(IndexedKey(textkey::kKeyboardEventName, index).text);
        if (entry.name.empty()) {
            break;
        }
        entry.value = ParseSettingNumber(texts.Text(IndexedKey(textkey::kKeyboardEventValue, index).text).c_str());
        entry.keys = keys::CanonicalKeyCombination(texts.Text(IndexedKey(textkey::kKeyboardEventKeys, index).text).c_str());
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
    CTextMgr& texts = program.GetTexts();
    for (int index = 0;; ++index) {
        if (static_cast<size_t>(index) < entries.size()) {
            if (!entries[static_cast<size_t>(index)].keys.empty()) {
                continue;
            }
        } else if (!keys::CanonicalKeyCombination(texts.Text(IndexedKey(textkey::kKeyboardEventKeys, index).text).c_str())
                        .empty()) {
            continue;
        }
        const int value = ParseSettingNumber(texts.Text(IndexedKey(textkey::kKeyboardEventValue, index).text).c_str());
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
