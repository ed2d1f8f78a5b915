#include "ProgramCopies.h"

#include <cwchar>

#include "ButtonRules.h"
#include "ProgramSettings.h"

namespace settings {

namespace {

// Registry key names compare without case, by the system's upper-casing.
bool SameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

using Write = transfer::ProgramValues::Write;

constexpr unsigned kAllButtons = (1u << kButtonCount) - 1;

// The buttons of which `values` holds something (bit n-1 for button n).
unsigned ButtonsHeld(const transfer::Values& values) {
    unsigned buttons = 0;
    for (int index = 0; index < transfer::kSoundModeIndex; ++index) {
        buttons |= values.present[index] ? 1u << (index / transfer::kValuesPerButton) : 0u;
    }
    return buttons;
}

// A held or double gesture as RecordOf reads it from a key that owns it as not set (its EnableButton 0
// alone): unset numbers where the key has none, and nothing else. As blank as one never set, and given
// back the same way, so that showing a button and giving it back leaves its key as it was.
bool IsBlankOwnGesture(const GestureConfig& gesture) {
    GestureConfig cleared = gesture;
    for (int* number : {&cleared.EnableAction, &cleared.ScanCode, &cleared.IfRunning}) {
        *number = *number == kUnsetNumber ? 0 : *number;
    }
    return IsBlankGesture(cleared);
}

}  // namespace

bool CProgramCopies::Load(CButtonStore& store, const wchar_t* programsKey) {
    m_copies.clear();
    std::vector<transfer::ProgramValues> stored;
    m_loadResult = transfer::ProgramsFromStore(store, programsKey, stored);
    if (m_loadResult != transfer::Result::Done) {
        return false;
    }
    for (transfer::ProgramValues& key : stored) {
        // Written back as it was read, but for the buttons changed here (SetRecord): a value this program
        // does not know how to show (a number out of range) stays where nobody touched it.
        key.write = Write::Whole;
        key.wholeButtons = 0;
        m_copies.push_back(Copy{std::move(key), std::wstring(), false, 0});
    }
    return true;
}

CProgramCopies::Copy* CProgramCopies::Find(const std::wstring& name) {
    for (Copy& copy : m_copies) {
        if (SameName(copy.key.name, name)) {
            return &copy;
        }
    }
    return nullptr;
}

const CProgramCopies::Copy* CProgramCopies::Find(const std::wstring& name) const {
    return const_cast<CProgramCopies*>(this)->Find(name);
}

int CProgramCopies::ShownCount() const {
    int shown = 0;
    for (const Copy& copy : m_copies) {
        shown += copy.key.write != Write::Remove ? 1 : 0;
    }
    return shown;
}

std::vector<std::wstring> CProgramCopies::Names() const {
    std::vector<std::wstring> names;
    for (const Copy& copy : m_copies) {
        if (copy.key.write != Write::Remove) {
            names.push_back(copy.key.name);
        }
    }
    return names;
}

bool CProgramCopies::Has(const std::wstring& name) const {
    const Copy* copy = Find(name);
    return copy && copy->key.write != Write::Remove;
}

bool CProgramCopies::Add(const std::wstring& name, const std::wstring& path) {
    if (!IsProgramKeyName(name.c_str())) {
        return false;
    }
    Copy* copy = Find(name);
    if (copy && copy->key.write != Write::Remove) {
        if (!path.empty()) {
            copy->path = path;
        }
        return true;
    }
    if (ShownCount() >= kMaxProgramKeys) {
        return false;
    }
    if (copy) {
        // Shown again after a removal: as new, without the settings the removal took.
        copy->key.values = transfer::Values();
        copy->key.write = Write::Whole;
        copy->key.wholeButtons = kAllButtons;
        copy->path = path;
        copy->changed = true;
        copy->touchedButtons = kAllButtons;
        return true;
    }
    transfer::ProgramValues key{name, transfer::Values()};
    key.write = Write::Whole;
    key.wholeButtons = 0;
    m_copies.push_back(Copy{std::move(key), path, true, kAllButtons});
    return true;
}

void CProgramCopies::Remove(const std::wstring& name) {
    if (Copy* copy = Find(name)) {
        copy->key.values = transfer::Values();
        copy->key.write = Write::Remove;
        copy->path.clear();
        copy->changed = true;
    }
}

std::wstring CProgramCopies::PathOf(const std::wstring& name) const {
    const Copy* copy = Find(name);
    return copy && copy->key.write != Write::Remove ? copy->path : std::wstring();
}

bool CProgramCopies::IsOwn(const std::wstring& name, int button, Gesture gesture) const {
    const Copy* copy = Find(name);
    const int index = transfer::ValueIndex(button, gesture, ButtonValue::EnableButton);
    return copy && copy->key.write != Write::Remove && index >= 0 && ProgramKeyOwnsButton(copy->key.values.present[index]);
}

ButtonConfig CProgramCopies::RecordOf(const std::wstring& name, int button, const ButtonConfig& general) const {
    // What a program's key cannot hold comes from `general`; its numbers start unset, its texts empty.
    ButtonConfig record = {};
    ForEachButtonValue([&](ButtonValue, const SettingInfo& row) {
        if (row.configNumber) {
            record.*row.configNumber = row.inProgramKey ? kUnsetNumber : general.*row.configNumber;
        } else if (!row.inProgramKey) {
            wcscpy(record.*row.configText, general.*row.configText);
        }
    });
    const Copy* copy = Find(name);
    if (!copy || button < 1 || button > kButtonCount) {
        return record;
    }
    // A held or double gesture that the key does not own follows the settings key's, as the agent reads
    // it; one it owns starts unset, like the press.
    bool owned[kGestureCount] = {true, false, false};
    for (Gesture gesture : {Gesture::Long, Gesture::Double}) {
        owned[static_cast<int>(gesture)] = IsOwn(name, button, gesture);
        if (!owned[static_cast<int>(gesture)]) {
            GestureOf(record, gesture) = GestureOf(general, gesture);
            continue;
        }
        ForEachGestureValue(gesture, [&](ButtonValue, const SettingInfo& row) {
            if (int* number = NumberFieldOf(record, gesture, row)) {
                *number = kUnsetNumber;
            }
        });
    }
    // The copy's values of this one button, laid over the unset record as an import lays a file's.
    transfer::Snapshot one;
    for (int index = (button - 1) * transfer::kValuesPerButton; index < button * transfer::kValuesPerButton; ++index) {
        if (transfer::IsProgramValue(index) && copy->key.values.present[index] &&
            owned[static_cast<int>(transfer::GestureOfIndex(index))]) {
            one.present[index] = true;
            one.number[index] = copy->key.values.number[index];
            one.text[index] = copy->key.values.text[index];
        }
    }
    ButtonConfig records[kButtonCount] = {};
    records[button - 1] = record;
    int sound = 0;
    transfer::ToRecords(one, records, sound);
    return records[button - 1];
}

void CProgramCopies::SetRecord(const std::wstring& name, int button, const ButtonConfig* record) {
    Copy* copy = Find(name);
    if (!copy || copy->key.write == Write::Remove || button < 1 || button > kButtonCount) {
        return;
    }
    // Every gesture's values; a blank held or double gesture gives none.
    transfer::Snapshot from;
    if (record) {
        ButtonConfig records[kButtonCount] = {};
        records[button - 1] = *record;
        for (Gesture gesture : {Gesture::Long, Gesture::Double}) {
            GestureConfig& action = GestureOf(records[button - 1], gesture);
            if (IsBlankOwnGesture(action)) {
                action = GestureConfig{};
            }
        }
        transfer::FromRecords(records, 0, from);
    }
    copy->changed = true;
    copy->key.wholeButtons |= 1u << (button - 1);
    copy->touchedButtons |= 1u << (button - 1);
    transfer::Values& values = copy->key.values;
    for (int index = (button - 1) * transfer::kValuesPerButton; index < button * transfer::kValuesPerButton; ++index) {
        if (transfer::IsProgramValue(index)) {
            values.present[index] = record && from.present[index];
            values.number[index] = from.number[index];
            values.text[index] = from.text[index];
            values.removedWhenEmpty[index] = false;
        }
    }
    if (!record) {
        return;
    }
    for (Gesture gesture : kGestures) {
        // A combination replaces the single key, as the settings key stores it.
        const int keys = transfer::ValueIndex(button, gesture, ButtonValue::Keys);
        const int scanCode = transfer::ValueIndex(button, gesture, ButtonValue::ScanCode);
        if (values.present[keys] && !values.text[keys].empty()) {
            values.present[scanCode] = true;
            values.number[scanCode] = 0;
        }
        // The button's own setting is the press's EnableButton value: a record always gives one. Each
        // held or double gesture gets one too, 0 for a blank one, so that in this program the gesture is
        // its own (not set) whatever the settings key sets.
        const int enable = transfer::ValueIndex(button, gesture, ButtonValue::EnableButton);
        if (!values.present[enable]) {
            values.present[enable] = true;
            values.number[enable] = 0;
        }
    }
}

void CProgramCopies::Merge(const std::vector<transfer::ProgramValues>& imported) {
    for (const transfer::ProgramValues& program : imported) {
        Copy* copy = Find(program.name);
        if (copy && copy->key.write == Write::Remove) {
            copy->key.values = transfer::Values();
            copy->key.write = Write::Whole;
            copy->key.wholeButtons = kAllButtons;
            copy->touchedButtons = kAllButtons;
        } else if (!copy) {
            // Taken beyond the limit too: a save then refuses them all rather than losing some unseen.
            if (!IsProgramKeyName(program.name.c_str())) {
                continue;
            }
            transfer::ProgramValues key{program.name, transfer::Values()};
            key.write = Write::Whole;
            key.wholeButtons = 0;
            m_copies.push_back(Copy{std::move(key), std::wstring(), true, kAllButtons});
            copy = &m_copies.back();
        }
        copy->touchedButtons |= ButtonsHeld(program.values);
        std::vector<transfer::ProgramValues> into{copy->key};
        transfer::MergePrograms(into, {program});
        copy->key.values = into[0].values;
        copy->changed = true;
    }
}

std::vector<transfer::ProgramValues> CProgramCopies::Shown() const {
    std::vector<transfer::ProgramValues> shown;
    for (const Copy& copy : m_copies) {
        if (copy.key.write != Write::Remove) {
            shown.push_back(copy.key);
            shown.back().write = Write::Merge;
        }
    }
    return shown;
}

transfer::Result CProgramCopies::Save(CButtonStore& store, const wchar_t* programsKey) {
    return Save(store, programsKey, transfer::Values());
}

transfer::Result CProgramCopies::Save(CButtonStore& store, const wchar_t* programsKey, const transfer::Values& general) {
    transfer::Snapshot snapshot;
    static_cast<transfer::Values&>(snapshot) = general;
    for (const Copy& copy : m_copies) {
        if (!copy.changed) {
            continue;
        }
        snapshot.programs.push_back(copy.key);
        transfer::Values& written = snapshot.programs.back().values;
        for (int index = 0; index < transfer::kSoundModeIndex; ++index) {
            if (((copy.touchedButtons >> (index / transfer::kValuesPerButton)) & 1u) == 0) {
                written.present[index] = false;
            }
        }
    }
    if (snapshot.programs.empty() && snapshot.Count() == 0) {
        return transfer::Result::Done;
    }
    const transfer::Result result = transfer::WriteToStore(store, snapshot, nullptr, programsKey,
                                                           transfer::SettingsValues::AsTheDialogHoldsThem);
    if (result == transfer::Result::Done) {
        for (Copy& copy : m_copies) {
            copy.changed = false;
        }
    }
    return result;
}

}  // namespace settings
