#include <memory>
#include <utility>

#include "TransferShared.h"

// The all-or-nothing write of a snapshot through the store, across the settings key and the programs'
// own keys.
namespace transfer {

namespace {

// A key the import writes: its store, the values it will hold, and what it found.
struct KeyToWrite {
    CButtonStore* store;
    const Values* values;
    std::vector<StoredValue> before;
    bool existed = true;
    ProgramValues::Write write = ProgramValues::Write::Merge;
    // The program's key as given (null for the settings key and the programs key).
    const ProgramValues* program = nullptr;
    bool RemovesMissing(int index) const { return program && program->RemovesMissing(index) && IsProgramValue(index); }
};

// How many programs' keys there are below `programsKey` once `programs` is written: those stored that it
// does not remove, and those it adds. TooManyStoredPrograms or ReadFailed when the stored ones cannot
// all be listed.
Result CountProgramsAfter(const wchar_t* programsKey, const std::vector<ProgramValues>& programs, size_t& count) {
    count = 0;
    std::vector<std::wstring> stored;
    switch (ListProgramKeys(programsKey, stored)) {
    case ProgramKeyListing::Listed: break;
    case ProgramKeyListing::TooMany: return Result::TooManyStoredPrograms;
    case ProgramKeyListing::Failed: return Result::ReadFailed;
    }
    const auto find = [&](const std::wstring& name) -> const ProgramValues* {
        for (const ProgramValues& program : programs) {
            if (EqualNoCase(program.name, name)) {
                return &program;
            }
        }
        return nullptr;
    };
    for (const std::wstring& name : stored) {
        const ProgramValues* written = find(name);
        count += !written || written->write != ProgramValues::Write::Remove ? 1 : 0;
    }
    for (const ProgramValues& program : programs) {
        if (program.write == ProgramValues::Write::Remove) {
            continue;
        }
        bool isStored = false;
        for (const std::wstring& name : stored) {
            isStored = isStored || EqualNoCase(program.name, name);
        }
        count += isStored ? 0 : 1;
    }
    return Result::Done;
}

}  // namespace

Result WriteToStore(CButtonStore& store, const Snapshot& snapshot, Problem* where, const wchar_t* programsKey,
                    SettingsValues settingsValues) {
    Problem local;
    Problem& at = where ? *where : local;
    at = Problem();
    // Everything is checked before anything is written.
    Result checked = settingsValues == SettingsValues::Checked ? CheckValues(snapshot, false, at) : Result::Done;
    if (checked != Result::Done) {
        return checked;
    }
    if (!snapshot.programs.empty() && (!programsKey || !programsKey[0])) {
        return Result::OtherKey;
    }
    for (size_t i = 0; i < snapshot.programs.size(); ++i) {
        const ProgramValues& program = snapshot.programs[i];
        if (!IsProgramKeyName(program.name.c_str())) {
            at.value = program.name;
            return Result::OtherKey;
        }
        for (size_t j = 0; j < i; ++j) {
            const std::wstring& other = snapshot.programs[j].name;
            if (EqualNoCase(other, program.name)) {
                at.value = program.name;
                return Result::Malformed;
            }
        }
        checked = CheckValues(program.values, true, at);
        if (checked != Result::Done) {
            return checked;
        }
    }
    if (snapshot.Count() == 0 && snapshot.programs.empty()) {
        return Result::NoSettings;
    }
    if (!snapshot.programs.empty()) {
        size_t after = 0;
        const Result counted = CountProgramsAfter(programsKey, snapshot.programs, after);
        if (counted != Result::Done) {
            return counted;
        }
        if (after > static_cast<size_t>(kMaxProgramKeys)) {
            return Result::TooManyPrograms;
        }
    }

    // The keys in the order they are written: the settings key, the programs key (unless every program's
    // key goes), each program's.
    std::vector<std::unique_ptr<CButtonStore>> owned;
    std::vector<KeyToWrite> keys;
    keys.push_back(KeyToWrite{&store, &snapshot, {}, true});
    const Values none;
    bool keepsAProgram = false;
    for (const ProgramValues& program : snapshot.programs) {
        keepsAProgram = keepsAProgram || program.write != ProgramValues::Write::Remove;
    }
    if (keepsAProgram) {
        owned.push_back(store.StoreFor(programsKey));
        keys.push_back(KeyToWrite{owned.back().get(), &none, {}, true});
    }
    for (const ProgramValues& program : snapshot.programs) {
        owned.push_back(store.StoreFor(ProgramKeyPath(programsKey, program.name.c_str()).c_str()));
        keys.push_back(KeyToWrite{owned.back().get(), &program.values, {}, true, program.write, &program});
    }
    // What each write replaces, and which keys exist, read before the first write.
    wchar_t name[kTextChars];
    for (KeyToWrite& key : keys) {
        if (!key.store) {
            return Result::ReadFailed;
        }
        if (key.store->KeyExists(key.existed) != CButtonStore::StoredRead::Read) {
            return Result::ReadFailed;
        }
        key.before.resize(kValueCount);
        for (int index = 0; index < kValueCount; ++index) {
            if (!key.values->present[index] && !key.RemovesMissing(index)) continue;
            ValueName(index, name);
            // A value too large to read could not be put back after a failed write: nothing is written.
            if (key.store->ReadStoredValue(name, key.before[index]) != CButtonStore::StoredRead::Read) {
                at.value = name;
                return Result::ReadFailed;
            }
        }
    }
    // Written in order; on a failure every value touched so far is put back, last first, and then every
    // key the import made is removed, the programs' before the programs key.
    std::vector<std::pair<size_t, int>> touched;
    const auto undo = [&]() {
        bool restored = true;
        for (auto it = touched.rbegin(); it != touched.rend(); ++it) {
            KeyToWrite& key = keys[it->first];
            wchar_t touchedName[kTextChars];
            ValueName(it->second, touchedName);
            restored = key.store->RestoreStoredValue(touchedName, key.before[it->second]) && restored;
        }
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
            if (!it->existed) {
                restored = it->store->RemoveEmptyKey() && restored;
            }
        }
        return restored ? Result::RegistryWriteFailed : Result::RestoreFailed;
    };
    std::vector<CButtonStore*> removedKeys;
    for (size_t k = 0; k < keys.size(); ++k) {
        KeyToWrite& key = keys[k];
        const bool removes = key.write == ProgramValues::Write::Remove;
        if (removes && !key.existed) {
            continue;
        }
        // A program's key without values is written too: it names a program without a button of its own.
        if (!removes && key.values->Count() == 0 && !key.existed && k != 0 && !key.store->CreateKey()) {
            at.value.clear();
            return undo();
        }
        for (int index = 0; index < kValueCount; ++index) {
            const bool present = key.values->present[index] && !removes;
            const bool writes = present && !key.values->IsRemovedWhenEmpty(index);
            const bool deletes = !writes && (present || key.RemovesMissing(index)) && key.before[index].exists;
            if (!writes && !deletes) continue;
            ValueName(index, name);
            touched.emplace_back(k, index);
            bool done = false;
            if (deletes) {
                done = key.store->RestoreStoredValue(name, StoredValue());
            } else if (RuleOf(index).kind == Kind::Number) {
                done = key.store->WriteButtonDword(name, key.values->number[index]);
            } else {
                done = key.store->WriteButtonString(name, key.values->text[index].c_str());
            }
            if (!done) {
                at.value = name;
                return undo();
            }
        }
        if (removes) {
            removedKeys.push_back(key.store);
        }
    }
    // Last, the keys whose values all went; one that holds something of another kind stays, without any
    // button of its own.
    for (CButtonStore* removed : removedKeys) {
        removed->RemoveEmptyKey();
    }
    return Result::Done;
}

}  // namespace transfer
