#include <cwchar>

#include "KeyCombination.h"
#include "StoredValueDecoder.h"
#include "TransferShared.h"

// The known values: their indexes, names and rows, and the checks every value passes before it is
// stored.
namespace transfer {

int Values::Count() const {
    int count = 0;
    for (bool is : present) count += is ? 1 : 0;
    return count;
}

bool Values::IsRemovedWhenEmpty(int index) const {
    return index >= 0 && index < kValueCount && present[index] && removedWhenEmpty[index] &&
           RuleOf(index).kind == Kind::Text && text[index].empty();
}

bool ProgramValues::RemovesMissing(int index) const {
    if (index < 0 || index >= kSoundModeIndex || write == Write::Merge) {
        return false;
    }
    return write == Write::Remove || ((wholeButtons >> (index / kValuesPerButton)) & 1u) != 0;
}

int ValueIndex(int button, ButtonValue value) {
    if (button < 1 || button > kButtonCount) return -1;
    return (button - 1) * kValuesPerButton + static_cast<int>(value);
}

void ValueName(int index, wchar_t (&out)[kTextChars]) {
    out[0] = L'\0';
    if (index == kSoundModeIndex) {
        wcscpy(out, kSoundModeValue);
    } else if (index >= 0 && index < kSoundModeIndex) {
        ButtonValueName(index / kValuesPerButton + 1, static_cast<ButtonValue>(index % kValuesPerButton), out);
    }
}

const SettingInfo& RowOfIndex(int index) {
    // The store's rows of the settings: one list for both.
    return index == kSoundModeIndex ? kSoundModeRow : RowOf(static_cast<ButtonValue>(index % kValuesPerButton));
}

ValueRule RuleOf(int index) {
    const SettingInfo& row = RowOfIndex(index);
    return ValueRule{row.kind, row.minimum, row.maximum, row.isPath, row.isKeyCombination};
}

int FindValue(const wchar_t* name, size_t length) {
    wchar_t known[kTextChars];
    for (int index = 0; index < kValueCount; ++index) {
        ValueName(index, known);
        if (EqualNoCase(name, length, known, wcslen(known))) {
            return index;
        }
    }
    return -1;
}

bool IsProgramValue(int index) { return index >= 0 && index < kSoundModeIndex && RowOfIndex(index).inProgramKey; }

Result CheckValue(int index, const Values& snapshot) {
    if (index < 0 || index >= kValueCount) {
        return Result::UnknownValue;
    }
    const SettingInfo& row = RowOfIndex(index);
    if (row.kind == Kind::Number) {
        // As the agent reads the number once stored: its low 16 bits, in the row's range.
        int read = 0;
        return DecodeDword(row, snapshot.number[index], read) == StoredState::Set ? Result::Done : Result::BadValue;
    }
    const std::wstring& text = snapshot.text[index];
    if (text.find(L'\0') != std::wstring::npos) {
        return Result::EmbeddedNul;
    }
    if (!FitsRecord(text.size()) || (row.isPath && HasHiddenCharacter(text))) {
        return Result::BadValue;
    }
    if (row.isKeyCombination && !text.empty() && !keys::ParseKeyCombination(text.c_str(), nullptr)) {
        return Result::BadKeyCombination;
    }
    return Result::Done;
}

Result CheckValues(const Values& values, bool programOnly, Problem& at) {
    wchar_t name[kTextChars];
    for (int index = 0; index < kValueCount; ++index) {
        if (!values.present[index]) continue;
        const Result checked = programOnly && !IsProgramValue(index) ? Result::UnknownValue : CheckValue(index, values);
        if (checked != Result::Done) {
            ValueName(index, name);
            at.value = name;
            return checked;
        }
    }
    return Result::Done;
}

}  // namespace transfer
