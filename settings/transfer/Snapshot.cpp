#include <cwchar>
#include <memory>
#include <utility>

#include "ButtonRules.h"
#include "StoredValueDecoder.h"
#include "TransferShared.h"

// Snapshots: from the dialog's records and back, and from the store's keys.
namespace transfer {

namespace {

// A number as the agent reads it once stored: its low 16 bits (a timing's 32).
DWORD AsActedOn(int index, int number) {
    int read = 0;
    DecodeDword(RowOfIndex(index), static_cast<DWORD>(number), read);
    return static_cast<DWORD>(read);
}

void AssignBounded(std::wstring& out, const wchar_t* text) { out.assign(text, wcsnlen(text, kTextChars - 1)); }

}  // namespace

namespace {

// Calls `visit(index, gesture, value, row)` for each of a button's values, every gesture's, in the
// indexes' order.
template <typename Visit>
void ForEachIndexOfButton(int button, Visit visit) {
    for (int index = (button - 1) * kValuesPerButton; index < button * kValuesPerButton; ++index) {
        visit(index, GestureOfIndex(index), ValueOfIndex(index), RowOfIndex(index));
    }
}

}  // namespace

void FromRecords(const ButtonConfig (&records)[kButtonCount], int soundMode, Snapshot& out) {
    out = Snapshot();
    for (int button = 1; button <= kButtonCount; ++button) {
        const ButtonConfig& record = records[button - 1];
        ForEachIndexOfButton(button, [&](int index, Gesture gesture, ButtonValue, const SettingInfo& row) {
            // A held or double gesture that holds nothing is no values at all, as the store keeps it.
            if (gesture != Gesture::Press && IsBlankGesture(GestureOf(record, gesture))) {
                return;
            }
            if (const int* number = NumberFieldOf(record, gesture, row)) {
                out.number[index] = AsActedOn(index, *number);
            } else if (const TextField* text = TextFieldOf(record, gesture, row)) {
                AssignBounded(out.text[index], *text);
            }
            // A number the program could not have stored (a negative one, say) is left out.
            out.present[index] = CheckValue(index, out) == Result::Done;
        });
    }
    out.number[kSoundModeIndex] = AsActedOn(kSoundModeIndex, soundMode);
    out.present[kSoundModeIndex] = CheckValue(kSoundModeIndex, out) == Result::Done;
}

void FromSavedRecords(const ButtonConfig (&records)[kButtonCount], int soundMode, unsigned folderGestures,
                      Snapshot& out) {
    out = Snapshot();
    for (int button = 1; button <= kButtonCount; ++button) {
        const ButtonConfig& record = records[button - 1];
        std::wstring keys[kGestureCount];
        for (Gesture gesture : kGestures) {
            keys[static_cast<int>(gesture)] = SavedKeyCombination(GestureOf(record, gesture));
        }
        ForEachIndexOfButton(button, [&](int index, Gesture gesture, ButtonValue value, const SettingInfo& row) {
            // A blank held or double gesture goes from the key, its working folder too (the store's
            // SaveButtonConfigs removes them all).
            if (gesture != Gesture::Press && IsBlankGesture(GestureOf(record, gesture))) {
                out.present[index] = true;
                out.removedWhenEmpty[index] = true;
                return;
            }
            // What OK leaves as stored (the working folder) is written only for the gestures whose folder
            // was set in the dialog.
            if (!row.savedByOk && (folderGestures & GestureBit(button, gesture)) == 0) {
                return;
            }
            const std::wstring& combination = keys[static_cast<int>(gesture)];
            out.present[index] = true;
            if (row.isKeyCombination) {
                out.text[index] = combination;
                out.removedWhenEmpty[index] = true;
            } else if (const int* number = NumberFieldOf(record, gesture, row)) {
                // Beside a combination ScanCode is 0, so that a program that knows only ScanCode sends
                // nothing rather than another key.
                const bool noSingleKey = value == ButtonValue::ScanCode && !combination.empty();
                out.number[index] = static_cast<DWORD>(noSingleKey ? 0 : *number);
            } else if (const TextField* text = TextFieldOf(record, gesture, row)) {
                AssignBounded(out.text[index], *text);
            }
        });
    }
    out.present[kSoundModeIndex] = true;
    out.number[kSoundModeIndex] = static_cast<DWORD>(soundMode);
}

void ToRecords(const Snapshot& snapshot, ButtonConfig (&records)[kButtonCount], int& soundMode) {
    for (int index = 0; index < kSoundModeIndex; ++index) {
        if (!snapshot.present[index]) {
            continue;
        }
        ButtonConfig& record = records[ButtonOfIndex(index) - 1];
        const Gesture gesture = GestureOfIndex(index);
        const SettingInfo& row = RowOfIndex(index);
        if (int* number = NumberFieldOf(record, gesture, row)) {
            *number = static_cast<int>(snapshot.number[index]);
        } else if (TextField* field = TextFieldOf(record, gesture, row)) {
            TextField& text = *field;
            const std::wstring& from = snapshot.text[index];
            const size_t length = FitsRecord(from.size()) ? from.size() : static_cast<size_t>(kTextChars - 1);
            wmemcpy(text, from.c_str(), length);
            text[length] = L'\0';
        }
    }
    if (snapshot.present[kSoundModeIndex]) {
        soundMode = static_cast<int>(snapshot.number[kSoundModeIndex]);
    }
}

void PutTimings(const GestureTimings& timings, unsigned which, Values& out) {
    const auto put = [&](int index, unsigned bit, DWORD milliseconds) {
        if ((which & bit) != 0 && IsGestureTime(milliseconds)) {
            out.present[index] = true;
            out.number[index] = milliseconds;
        }
    };
    put(kLongPressTimeIndex, kLongPressTimeBit, timings.longPressMs);
    put(kDoublePressTimeIndex, kDoublePressTimeBit, timings.doublePressMs);
}

unsigned TakeTimings(const Values& values, GestureTimings& timings) {
    unsigned taken = 0;
    if (values.present[kLongPressTimeIndex]) {
        timings.longPressMs = values.number[kLongPressTimeIndex];
        taken |= kLongPressTimeBit;
    }
    if (values.present[kDoublePressTimeIndex]) {
        timings.doublePressMs = values.number[kDoublePressTimeIndex];
        taken |= kDoublePressTimeBit;
    }
    return taken;
}

void PutBrightness(const BrightnessSettings& brightness, unsigned which, Values& out) {
    const auto put = [&](int index, unsigned bit, DWORD number, bool usable) {
        if ((which & bit) != 0 && usable) {
            out.present[index] = true;
            out.number[index] = number;
        }
    };
    const DWORD screens = static_cast<DWORD>(brightness.screens);
    put(kBrightnessScreensIndex, kBrightnessScreensBit, screens, IsBrightnessScreens(screens));
    put(kBrightnessStepIndex, kBrightnessStepBit, brightness.stepPercent, IsBrightnessStep(brightness.stepPercent));
    put(kShowBrightnessLevelIndex, kShowBrightnessLevelBit, brightness.showLevel ? 1u : 0u, true);
}

unsigned TakeBrightness(const Values& values, BrightnessSettings& brightness) {
    // Only what passed CheckValue is present: each number is in its range.
    unsigned taken = 0;
    if (values.present[kBrightnessScreensIndex] && IsBrightnessScreens(values.number[kBrightnessScreensIndex])) {
        brightness.screens = static_cast<BrightnessScreens>(values.number[kBrightnessScreensIndex]);
        taken |= kBrightnessScreensBit;
    }
    if (values.present[kBrightnessStepIndex] && IsBrightnessStep(values.number[kBrightnessStepIndex])) {
        brightness.stepPercent = values.number[kBrightnessStepIndex];
        taken |= kBrightnessStepBit;
    }
    if (values.present[kShowBrightnessLevelIndex] && IsShowBrightnessLevel(values.number[kShowBrightnessLevelIndex])) {
        brightness.showLevel = values.number[kShowBrightnessLevelIndex] == 1;
        taken |= kShowBrightnessLevelBit;
    }
    return taken;
}

namespace {

// One key's known values (`programOnly`: those of a program's key) as the agent would act on them, each
// one that an import would take back; false when the key exists but cannot be read.
bool ReadValues(const CButtonStore& store, Values& out, bool programOnly) {
    out = Values();
    wchar_t name[kTextChars];
    for (int index = 0; index < kValueCount; ++index) {
        if (programOnly && !IsProgramValue(index)) {
            continue;
        }
        ValueName(index, name);
        StoredValue stored;
        const CButtonStore::StoredRead read = store.ReadStoredValue(name, stored);
        if (read == CButtonStore::StoredRead::Failed) {
            out = Values();
            return false;
        }
        // A value too large to read is one that an import would refuse: left out like the others.
        if (read == CButtonStore::StoredRead::TooLarge || !stored.exists) {
            continue;
        }
        const SettingInfo& row = RowOfIndex(index);
        const BYTE* data = stored.data.empty() ? nullptr : stored.data.data();
        const DWORD size = static_cast<DWORD>(stored.data.size());
        // Unset, out of range or too long for a record: what an import would refuse is left out.
        if (row.kind == Kind::Number) {
            int number = 0;
            if (DecodeNumber(row, stored.type, data, size, number) != StoredState::Set) {
                continue;
            }
            out.number[index] = static_cast<DWORD>(number);
        } else {
            wchar_t text[kTextChars];
            if (DecodeText(stored.type, data, size, text) != StoredState::Set) {
                continue;
            }
            out.text[index] = text;
        }
        out.present[index] = CheckValue(index, out) == Result::Done;
    }
    return true;
}

}  // namespace

Result ProgramsFromStore(CButtonStore& store, const wchar_t* programsKey, std::vector<ProgramValues>& out) {
    out.clear();
    if (!programsKey || !programsKey[0]) {
        return Result::Done;
    }
    std::vector<std::wstring> names;
    switch (ListProgramKeys(programsKey, names)) {
    case ProgramKeyListing::Listed: break;
    case ProgramKeyListing::TooMany: return Result::TooManyStoredPrograms;
    case ProgramKeyListing::Failed: return Result::ReadFailed;
    }
    for (const std::wstring& name : names) {
        const std::unique_ptr<CButtonStore> program = store.StoreFor(ProgramKeyPath(programsKey, name.c_str()).c_str());
        ProgramValues values{name, Values()};
        if (!program || !ReadValues(*program, values.values, true)) {
            out.clear();
            return Result::ReadFailed;
        }
        out.push_back(std::move(values));
    }
    return Result::Done;
}

void MergePrograms(std::vector<ProgramValues>& into, const std::vector<ProgramValues>& from) {
    for (const ProgramValues& program : from) {
        ProgramValues* same = nullptr;
        for (ProgramValues& known : into) {
            if (EqualNoCase(known.name, program.name)) {
                same = &known;
                break;
            }
        }
        if (!same) {
            into.push_back(program);
            continue;
        }
        for (int index = 0; index < kValueCount; ++index) {
            if (program.values.present[index]) {
                same->values.present[index] = true;
                same->values.number[index] = program.values.number[index];
                same->values.text[index] = program.values.text[index];
                same->values.removedWhenEmpty[index] = program.values.removedWhenEmpty[index];
            }
        }
    }
}

Result FromStore(CButtonStore& store, Snapshot& out, const wchar_t* programsKey) {
    out = Snapshot();
    if (!ReadValues(store, out, false)) {
        out = Snapshot();
        return Result::ReadFailed;
    }
    const Result programs = ProgramsFromStore(store, programsKey, out.programs);
    if (programs != Result::Done) {
        out = Snapshot();
        return programs;
    }
    return out.Count() > 0 || !out.programs.empty() ? Result::Done : Result::NoSettings;
}

}  // namespace transfer
