#include "ProgramSettings.h"

#include <cwchar>

#include "CcHandles.h"
#include "ButtonRules.h"
#include "StoredValueDecoder.h"

namespace {

bool IsButton(int button) { return button >= 1 && button <= kButtonCount; }

}  // namespace

bool IsProgramKeyName(const wchar_t* name) {
    if (!name || !name[0]) {
        return false;
    }
    const size_t length = wcsnlen(name, kMaxProgramNameChars + 1);
    if (length > kMaxProgramNameChars || wcspbrk(name, L"\\/")) {
        return false;
    }
    // No file name holds a control character, and a line break would split the key's line in an export.
    for (size_t i = 0; i < length; ++i) {
        if (name[i] < 0x20) {
            return false;
        }
    }
    return true;
}

std::wstring FileNameOfPath(const wchar_t* path) {
    if (!path) {
        return std::wstring();
    }
    const std::wstring whole(path);
    const size_t slash = whole.find_last_of(L"\\/");
    return slash == std::wstring::npos ? whole : whole.substr(slash + 1);
}

std::wstring ProgramKeyPath(const wchar_t* programsKey, const wchar_t* fileName) {
    if (!programsKey || !programsKey[0] || !IsProgramKeyName(fileName)) {
        return std::wstring();
    }
    return std::wstring(programsKey) + L"\\" + fileName;
}

bool ReadProgramButtonAction(const wchar_t* programsKey, const wchar_t* fileName, int button,
                             ButtonActionSettings& settings) {
    return ReadProgramGestureAction(programsKey, fileName, button, Gesture::Press, settings);
}

namespace {

bool OpenProgramKey(const wchar_t* programsKey, const wchar_t* fileName, CcRegKey& key) {
    const std::wstring path = ProgramKeyPath(programsKey, fileName);
    return !path.empty() &&
           RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) == ERROR_SUCCESS;
}

}  // namespace

bool ReadProgramGestureAction(const wchar_t* programsKey, const wchar_t* fileName, int button, Gesture gesture,
                              ButtonActionSettings& settings) {
    if (!IsButton(button) || !IsGesture(static_cast<int>(gesture))) {
        return false;
    }
    CcRegKey key;
    if (!OpenProgramKey(programsKey, fileName, key)) {
        return false;
    }
    wchar_t name[kTextChars];
    GestureValueName(button, gesture, ButtonValue::EnableButton, name);
    StoredBytes stored;
    QueryStoredBytes(key.Get(), name, stored);
    int enable = kUnsetNumber;
    if (!ProgramKeyOwnsButton(DecodeNumber(stored, enable) != StoredState::Unset)) {
        return false;  // no own setting: the settings key's
    }
    ButtonActionSettings own;
    own.SoundMode = settings.SoundMode;
    own.EnableButton = OwnEnableButton(enable);
    // Nothing here is a marker to be seeded: a number that is missing or of another type is unset, a
    // text that is missing, of another type or too long for a record is empty.
    ForEachGestureValue(gesture, [&](ButtonValue value, const SettingInfo& row) {
        if (row.inProgramKey && value != ButtonValue::EnableButton) {
            GestureValueName(button, gesture, value, name);
            ReadActionValue(key.Get(), name, row, own, false);
        }
    });
    settings = own;
    return true;
}

SetGestures ReadSetGestures(const CButtonStore& store, const wchar_t* programsKey, const wchar_t* fileName, int button) {
    SetGestures gestures;
    if (!IsButton(button)) {
        return gestures;
    }
    CcRegKey key;
    const bool programKey = fileName && fileName[0] && OpenProgramKey(programsKey, fileName, key);
    wchar_t name[kTextChars];
    StoredBytes stored;
    bool owned[kGestureCount] = {};
    bool allOwned = programKey;
    for (Gesture gesture : {Gesture::Long, Gesture::Double}) {
        const int index = static_cast<int>(gesture);
        int enable = kUnsetNumber;
        if (programKey) {
            GestureValueName(button, gesture, ButtonValue::EnableButton, name);
            QueryStoredBytes(key.Get(), name, stored);
            owned[index] = ProgramKeyOwnsButton(DecodeNumber(stored, enable) != StoredState::Unset);
        }
        gestures.set[index] = owned[index] && GestureIsSet(true, enable);
        allOwned = allOwned && owned[index];
    }
    // The settings key only for what the program's key leaves to it: one open at most.
    if (!allOwned) {
        const SetGestures general = store.ReadSetGestures(button);
        for (Gesture gesture : {Gesture::Long, Gesture::Double}) {
            const int index = static_cast<int>(gesture);
            if (!owned[index]) {
                gestures.set[index] = general.set[index];
            }
        }
    }
    return gestures;
}

ProgramKeyListing ListProgramKeys(const wchar_t* programsKey, std::vector<std::wstring>& out) {
    out.clear();
    if (!programsKey || !programsKey[0]) {
        return ProgramKeyListing::Listed;
    }
    CcRegKey key;
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, programsKey, 0, KEY_ENUMERATE_SUB_KEYS, key.Receive());
    if (opened == ERROR_FILE_NOT_FOUND) {
        return ProgramKeyListing::Listed;
    }
    if (opened != ERROR_SUCCESS) {
        return ProgramKeyListing::Failed;
    }
    // Key names are at most 255 characters; a longer buffer costs nothing, and a name that does not fit
    // (ERROR_MORE_DATA) is no program's.
    wchar_t name[kTextChars + 1];
    ProgramKeyListing listing = ProgramKeyListing::Listed;
    for (DWORD index = 0;; ++index) {
        DWORD length = kTextChars + 1;
        const LONG result = RegEnumKeyExW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) {
            break;
        }
        if (result == ERROR_MORE_DATA || (result == ERROR_SUCCESS && !IsProgramKeyName(name))) {
            continue;
        }
        if (result != ERROR_SUCCESS) {
            listing = ProgramKeyListing::Failed;
            break;
        }
        if (out.size() >= static_cast<size_t>(kMaxProgramKeys)) {
            listing = ProgramKeyListing::TooMany;
            break;
        }
        out.emplace_back(name);
    }
    key.Reset();
    if (listing != ProgramKeyListing::Listed) {
        out.clear();
    }
    return listing;
}
