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
    if (index < 0 || index >= kValueCount || !present[index] || !removedWhenEmpty[index]) {
        return false;
    }
    return RuleOf(index).kind == Kind::Text ? text[index].empty() : number[index] == 0;
}

bool ProgramValues::RemovesMissing(int index) const {
    if (!IsButtonIndex(index) || write == Write::Merge) {
        return false;
    }
    return write == Write::Remove || ((wholeButtons >> (ButtonOfIndex(index) - 1)) & 1u) != 0;
}

namespace {

// The global values after the buttons' blocks, in their indexes' order.
const SettingInfo* const kGlobalRows[] = {&kSoundModeRow,          &kLongPressTimeRow,  &kDoublePressTimeRow,
                                          &kBrightnessScreensRow,  &kBrightnessStepRow, &kShowBrightnessLevelRow};
static_assert(sizeof kGlobalRows / sizeof kGlobalRows[0] == kValueCount - kSoundModeIndex, "one row per global value");

}  // namespace

int ValueIndex(int button, ButtonValue value) { return ValueIndex(button, Gesture::Press, value); }

int ValueIndex(int button, Gesture gesture, ButtonValue value) {
    if (button < 1 || button > kButtonCount) return -1;
    for (int slot = 0; slot < kValuesPerButton; ++slot) {
        const indexdetail::Slot& at = indexdetail::kSlots.slots[slot];
        if (at.gesture == gesture && at.value == value) {
            return (button - 1) * kValuesPerButton + slot;
        }
    }
    return -1;
}

int ButtonOfIndex(int index) { return IsButtonIndex(index) ? index / kValuesPerButton + 1 : 0; }

Gesture GestureOfIndex(int index) {
    return IsButtonIndex(index) ? indexdetail::kSlots.slots[index % kValuesPerButton].gesture : Gesture::Press;
}

ButtonValue ValueOfIndex(int index) {
    return IsButtonIndex(index) ? indexdetail::kSlots.slots[index % kValuesPerButton].value : ButtonValue::EnableButton;
}

void ValueName(int index, wchar_t (&out)[kTextChars]) {
    out[0] = L'\0';
    if (IsButtonIndex(index)) {
        GestureValueName(ButtonOfIndex(index), GestureOfIndex(index), ValueOfIndex(index), out);
    } else if (index >= kSoundModeIndex && index < kValueCount) {
        wcscpy(out, kGlobalRows[index - kSoundModeIndex]->suffix);
    }
}

const SettingInfo& RowOfIndex(int index) {
    // The store's rows of the settings: one list for both.
    if (index >= kSoundModeIndex && index < kValueCount) {
        return *kGlobalRows[index - kSoundModeIndex];
    }
    return RowOf(GestureOfIndex(index), ValueOfIndex(index));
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

bool IsProgramValue(int index) { return IsButtonIndex(index) && RowOfIndex(index).inProgramKey; }

Result CheckValue(int index, const Values& snapshot) {
    if (index < 0 || index >= kValueCount) {
        return Result::UnknownValue;
    }
    const SettingInfo& row = RowOfIndex(index);
    if (row.kind == Kind::Number) {
        // As the agent reads the number once stored: its low 16 bits (a timing's 32), in the row's range.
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
