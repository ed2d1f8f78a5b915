/*
 * Keeps the buttons' settings in one registry key under HKEY_CURRENT_USER, walking the rows of
 * ButtonSchema.h. ReadButtonDword and ReadButtonString create the key and mark a missing value,
 * while the action reads, PeekValue and LoadLaterGestures first open it for query only. Seeding
 * rests on those markers: a value that reads as 255 or "Err" gets the settings file's default.
 * Held and double gestures are not seeded, and a blank one is removed on save. The key is opened
 * anew for each operation, so another program's write can fall between two of them.
 */
#include "ButtonStore.h"

#include <cwchar>
#include <initializer_list>
#include <memory>
#include <string>

#include "CcHandles.h"
#include "ButtonRules.h"
#include "CcRegistry.h"
#include "KeyCombination.h"
#include "StoredValueDecoder.h"
#include "TextKeys.h"

namespace {

bool IsButton(int button) { return button >= 1 && button <= kButtonCount; }

// Cuts `text` to what a record field holds and always terminates it. wcsnlen stops at the last
// usable character, so a source array without a terminator is not read past its end.
void CopyText(wchar_t (&out)[kTextChars], const wchar_t* text) {
    const size_t length = wcsnlen(text, kTextChars - 1);
    wmemcpy(out, text, length);
    out[length] = L'\0';
}

// The marker of a value found unset, written where a read of the settings program finds it missing.
void WriteMarker(HKEY key, const wchar_t* name, SettingKind kind) {
    if (kind == SettingKind::Number) {
        const DWORD marker = kUnsetNumber;
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&marker), sizeof marker);
    } else {
        // sizeof counts the terminator, which a REG_SZ should carry: "Err" is stored as 4
        // characters, 8 bytes.
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(kUnsetText), sizeof kUnsetText);
    }
}

}  // namespace

const SettingInfo& ButtonValueInfo(ButtonValue value) { return RowOf(value); }

const SettingInfo& SoundModeInfo() { return kSoundModeRow; }

int ButtonValueName(int button, ButtonValue value, wchar_t (&out)[kTextChars]) {
    return GestureValueName(button, Gesture::Press, value, out);
}

// Builds the registry name of a value, for example "Btn3EnableButton" for the press of button 3.
// For a button outside 1 to 5, or a value the gesture lacks (ViewStyle of a held gesture), it
// returns 0 with `out` empty, which callers can test before they touch the registry.
int GestureValueName(int button, Gesture gesture, ButtonValue value, wchar_t (&out)[kTextChars]) {
    out[0] = L'\0';
    if (!IsButton(button) || !IsGesture(static_cast<int>(gesture)) || !GestureHasValue(gesture, value)) {
        return 0;
    }
    // The press's row serves for every gesture here, because LaterGestureRow changes only the
    // default key, the seeding and the defaults, not the suffix.
    swprintf(out, kTextChars, L"Btn%d%ls%ls", button, GestureNamePart(gesture), RowOf(value).suffix);
    return 1;
}

// Text without leading digits gives 0, as null does, and parsing stops at the first character that
// is no digit: "12x" gives 12.
int ParseSettingNumber(const wchar_t* text) {
    // long is 32 bits on Windows, so wcstol itself clamps to the range of int.
    return text ? static_cast<int>(wcstol(text, nullptr, 10)) : 0;
}

std::wstring SavedKeyCombination(const GestureConfig& config) {
    return config.Keys[0] ? keys::CanonicalKeyCombination(config.Keys) : std::wstring();
}

// The number to store for a press's value. A key combination replaces the single key, so with
// `keys` filled ScanCode is stored as 0: a record with ScanCode 30 and "Ctrl+C" saves 0 and the
// combination. `keys` is the canonical text from SavedKeyCombination, not the raw field, so
// ScanCode survives when that result is empty. Text rows have no number field and give 0.
int SavedNumber(const ButtonConfig& config, ButtonValue value, const std::wstring& keys) {
    const int ButtonConfig::*field = RowOf(value).configNumber;
    if (!field) {
        return 0;
    }
    return value == ButtonValue::ScanCode && !keys.empty() ? 0 : config.*field;
}

CButtonStore::CButtonStore(CTextMgr& texts, const wchar_t* subKey) : m_texts(texts) {
    // A key path is at most 32,767 characters (a program's key below the settings' parent is longer
    // than a record's text may be); a longer one is no key, and the store then reaches none.
    if (subKey && wcsnlen(subKey, kMaxSubKeyChars + 1) <= kMaxSubKeyChars) {
        m_subKey = subKey;
    }
}

// With `create` a missing key is made, otherwise it counts as a failure. An empty path must be
// refused first: the registry functions take an empty subkey as the parent itself, and the values
// would land directly in HKEY_CURRENT_USER.
bool CButtonStore::OpenSettingsKey(REGSAM access, bool create, CcRegKey& key) const {
    if (!m_subKey[0]) {
        return false;
    }
    const LONG opened = create ? RegCreateKeyExW(HKEY_CURRENT_USER, m_subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                 access, nullptr, key.Receive(), nullptr)
                               : RegOpenKeyExW(HKEY_CURRENT_USER, m_subKey.c_str(), 0, access, key.Receive());
    return opened == ERROR_SUCCESS;
}

// A read that may write: it creates the key and marks a missing value, so that seeding can
// recognise it later. True means only that the key was opened; whether the value was set has to be
// told from `out`. On false `out` is untouched, which is why callers fill it with the marker or a
// default beforehand.
bool CButtonStore::ReadButtonDword(const wchar_t* name, int& out) {
    CcRegKey key;
    if (!OpenSettingsKey(KEY_ALL_ACCESS, true, key)) {
        return false;
    }
    StoredBytes stored;
    QueryStoredBytes(key.Get(), name, stored);
    if (DecodeNumber(stored, out) == StoredState::Unset && (!stored.exists || stored.size > sizeof(DWORD))) {
        // Marked where a 4-byte read fails: missing or larger. A value of 4 bytes or fewer of another
        // type reads as unset but stays; seeding replaces it.
        WriteMarker(key.Get(), name, SettingKind::Number);
    }
    return true;
}

// The text counterpart of ReadButtonDword, with the same meaning of its result. A text that is
// unset gives "Err" and is marked in the registry; one that is too long or out of range gives an
// empty text and stays stored as it is, so seeding does not replace it.
bool CButtonStore::ReadButtonString(const wchar_t* name, wchar_t (&out)[kTextChars]) {
    CcRegKey key;
    if (!OpenSettingsKey(KEY_ALL_ACCESS, true, key)) {
        return false;
    }
    StoredBytes stored;
    QueryStoredBytes(key.Get(), name, stored);
    // Decoded into a record-sized buffer: a corrupted value of any size costs no allocation.
    wchar_t text[kTextChars];
    switch (DecodeText(stored, text)) {
    case StoredState::Set:
        wcscpy(out, text);
        break;
    case StoredState::TooLong:
    case StoredState::OutOfRange:
        out[0] = L'\0';  // a path cut short could name another program
        break;
    case StoredState::Unset:
        WriteMarker(key.Get(), name, SettingKind::Text);
        wcscpy(out, kUnsetText);
        break;
    }
    return true;
}

bool CButtonStore::WriteButtonDword(const wchar_t* name, DWORD value) {
    CcRegistry key;
    if (!name || !name[0] || !m_subKey[0] || !key.Create(m_subKey.c_str(), KEY_WRITE)) {
        return false;
    }
    return key.SetDword(name, value) == 1;
}

bool CButtonStore::WriteButtonString(const wchar_t* name, const wchar_t* text) {
    CcRegistry key;
    if (!name || !name[0] || !m_subKey[0] || !key.Create(m_subKey.c_str(), KEY_WRITE)) {
        return false;
    }
    return key.SetString(name, text) == 1;
}

// The key is opened, not created, so removing a value never leaves a new empty key behind. A key
// that does not exist counts as success, since the value is gone either way.
bool CButtonStore::RemoveButtonValue(const wchar_t* name) {
    if (!name || !name[0] || !m_subKey[0]) {
        return false;
    }
    CcRegistry key;
    bool missing = false;
    if (!key.Open(m_subKey.c_str(), KEY_SET_VALUE, &missing)) {
        return missing;
    }
    return key.DeleteValue(name) == 1;
}

// Reads the press's values and the sound switch through one query-only handle, without creating or
// marking anything. KeyNotOpened also stands for a button outside 1 to 5; `out` then keeps what it
// held.
CButtonStore::ActionRead CButtonStore::ReadButtonAction(int button, ButtonActionSettings& out) {
    CcRegKey key;
    if (!IsButton(button) || !OpenSettingsKey(KEY_QUERY_VALUE, false, key)) {
        return ActionRead::KeyNotOpened;
    }
    bool unset = false;
    wchar_t name[kTextChars];
    ForEachButtonValue([&](ButtonValue value, const SettingInfo& row) {
        ButtonValueName(button, value, name);
        // The call stands to the left of ||, so it runs even after an earlier value was found
        // unset. The other way round, the rest of `out` would stay unread.
        unset = ReadActionValue(key.Get(), name, row, out, true) || unset;
    });
    unset = ReadActionValue(key.Get(), kSoundModeValue, kSoundModeRow, out, true) || unset;
    return unset ? ActionRead::NeedsSeeding : ActionRead::Complete;
}

// Reads, and only if something is unset or the key cannot be opened, seeds and reads once more.
// There is no loop: when the key cannot be written, the second read settles the result.
bool CButtonStore::LoadButtonAction(int button, ButtonActionSettings& out) {
    // Nearly every press finds everything set: one open for reading, no write access asked for.
    const ActionRead first = ReadButtonAction(button, out);
    if (first == ActionRead::Complete) {
        return true;
    }
    // ReadButtonAction reports a wrong button as KeyNotOpened too, so it is told apart here,
    // before seeding.
    if (!IsButton(button)) {
        return false;
    }
    // The view style is left out because no action uses it; the sound switch is included because
    // an action does.
    SeedButtonSettings(button, false, true);
    // What seeding could not store (the key cannot be written) stays at its marker.
    return ReadButtonAction(button, out) != ActionRead::KeyNotOpened;
}

// A held or double gesture's values are read once and never seeded, so a missing one does not
// trigger a second read. Only the sound switch, which all gestures share, is seeded here. The
// press takes its own path through LoadButtonAction.
bool CButtonStore::LoadGestureAction(int button, Gesture gesture, ButtonActionSettings& out) {
    if (gesture == Gesture::Press) {
        return LoadButtonAction(button, out);
    }
    CcRegKey key;
    if (!IsButton(button) || !IsGesture(static_cast<int>(gesture)) || !OpenSettingsKey(KEY_QUERY_VALUE, false, key)) {
        return false;
    }
    wchar_t name[kTextChars];
    ForEachGestureValue(gesture, [&](ButtonValue value, const SettingInfo& row) {
        GestureValueName(button, gesture, value, name);
        ReadActionValue(key.Get(), name, row, out, false);
    });
    if (ReadActionValue(key.Get(), kSoundModeValue, kSoundModeRow, out, true)) {
        // The query-only handle is done with; ReadButtonDword opens the key again with full access
        // so that it can write the marker.
        key.Reset();
        int soundMode = kUnsetNumber;
        ReadButtonDword(kSoundModeValue, soundMode);
        SeedNumber(kSoundModeValue, soundMode, GetSoundModeDefault());
        // Reset to the marker first, because ReadButtonDword leaves its output alone when the key
        // cannot be opened.
        out.SoundMode = kUnsetNumber;
        ReadButtonDword(kSoundModeValue, out.SoundMode);
    }
    return true;
}

namespace {

// Asks only for the gesture's EnableButton: a stored number other than 0 means set, while a
// missing value or one that is no number means not set. Nothing is marked, so asking does not
// alter the key.
bool KeySetsGesture(HKEY key, int button, Gesture gesture) {
    wchar_t name[kTextChars];
    if (!GestureValueName(button, gesture, ButtonValue::EnableButton, name)) {
        return false;
    }
    StoredBytes stored;
    QueryStoredBytes(key, name, stored);
    int enable = kUnsetNumber;
    const bool isNumber = DecodeNumber(stored, enable) != StoredState::Unset;
    return GestureIsSet(isNumber, enable);
}

}  // namespace

bool CButtonStore::IsGestureSet(int button, Gesture gesture) const {
    CcRegKey key;
    if (!IsButton(button) || !IsGesture(static_cast<int>(gesture)) || !OpenSettingsKey(KEY_QUERY_VALUE, false, key)) {
        return false;
    }
    // The press needs no value of its own to count as set: an existing, readable key is enough.
    // Whether the button is enabled is a separate question.
    return gesture == Gesture::Press || KeySetsGesture(key.Get(), button, gesture);
}

// Answers for the held and double gestures with a single open of the key. The press's entry is not
// filled in, and without a key the result stays as constructed.
SetGestures CButtonStore::ReadSetGestures(int button) const {
    SetGestures gestures;
    CcRegKey key;
    if (!IsButton(button) || !OpenSettingsKey(KEY_QUERY_VALUE, false, key)) {
        return gestures;
    }
    for (Gesture gesture : {Gesture::Long, Gesture::Double}) {
        gestures.set[static_cast<int>(gesture)] = KeySetsGesture(key.Get(), button, gesture);
    }
    return gestures;
}

GestureTimings CButtonStore::LoadGestureTimings() const {
    CcRegKey key;
    return ReadGestureTimings(OpenSettingsKey(KEY_QUERY_VALUE, false, key) ? key.Get() : nullptr);
}

// Takes a value in its raw type and bytes, so that RestoreStoredValue can put it back unchanged.
// An absent key or value is a successful read with `exists` false; Failed and TooLarge mean that
// the state is unknown or not held in `out`, so it must not be restored from.
CButtonStore::StoredRead CButtonStore::ReadStoredValue(const wchar_t* name, StoredValue& out) const {
    out = StoredValue();
    if (!name || !name[0] || !m_subKey[0]) {
        return StoredRead::Failed;
    }
    CcRegistry key;
    bool missing = false;
    if (!key.Open(m_subKey.c_str(), KEY_QUERY_VALUE, &missing)) {
        return missing ? StoredRead::Read : StoredRead::Failed;  // no key: no value
    }
    switch (key.ReadRaw(name, kMaxStoredValueBytes, out.type, out.data)) {
    case CcRegistry::RawRead::Found:
        out.exists = true;
        return StoredRead::Read;
    case CcRegistry::RawRead::Missing:
        // ReadRaw is given out.type and out.data directly, so each outcome but Found resets `out`
        // and leaves no partial content.
        out = StoredValue();
        return StoredRead::Read;
    case CcRegistry::RawRead::TooLarge:
        out = StoredValue();
        return StoredRead::TooLarge;
    case CcRegistry::RawRead::Failed:
        break;
    }
    out = StoredValue();
    return StoredRead::Failed;
}

// The reverse of ReadStoredValue: a value that did not exist is removed, and any other is written
// back with its type. Empty data is passed as null with size 0.
bool CButtonStore::RestoreStoredValue(const wchar_t* name, const StoredValue& value) {
    if (!name || !name[0] || !m_subKey[0]) {
        return false;
    }
    if (!value.exists) {
        return RemoveButtonValue(name);  // no key: the value is as absent as it was
    }
    CcRegistry key;
    if (!key.Create(m_subKey.c_str(), KEY_WRITE)) {
        return false;
    }
    return key.SetRaw(name, value.type, value.data.empty() ? nullptr : value.data.data(),
                      static_cast<DWORD>(value.data.size())) == 1;
}

// Keeps "there is no key" (Read, with `exists` false) apart from "the key could not be opened"
// (Failed), for example when access is denied. A caller must look at the result before it relies
// on `exists`.
CButtonStore::StoredRead CButtonStore::KeyExists(bool& exists) const {
    exists = false;
    if (m_subKey.empty()) {
        return StoredRead::Failed;
    }
    CcRegistry key;
    bool missing = false;
    if (key.Open(m_subKey.c_str(), KEY_QUERY_VALUE, &missing)) {
        exists = true;
        return StoredRead::Read;
    }
    return missing ? StoredRead::Read : StoredRead::Failed;
}

bool CButtonStore::CreateKey() {
    CcRegistry key;
    return !m_subKey.empty() && key.Create(m_subKey.c_str(), KEY_WRITE);
}

// True when the key is gone afterwards, also when it was never there. Values are counted as well
// as subkeys because RegDeleteKeyW refuses a key with subkeys but deletes one that still holds
// values.
bool CButtonStore::RemoveEmptyKey() {
    if (m_subKey.empty()) {
        return false;
    }
    CcRegKey key;
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, m_subKey.c_str(), 0, KEY_QUERY_VALUE, key.Receive());
    if (opened == ERROR_FILE_NOT_FOUND) {
        return true;
    }
    if (opened != ERROR_SUCCESS) {
        return false;
    }
    DWORD keys = 0, values = 0;
    const LONG queried =
        RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr);
    // Closed before the delete, which would otherwise only mark the key.
    key.Reset();
    // A key that something else filled meanwhile stays.
    if (queried != ERROR_SUCCESS || keys != 0 || values != 0) {
        return false;
    }
    return RegDeleteKeyW(HKEY_CURRENT_USER, m_subKey.c_str()) == ERROR_SUCCESS;
}

// The new store is given this one's text manager, so its defaults come from the same source, while
// its values live under `subKey`.
std::unique_ptr<CButtonStore> CButtonStore::StoreFor(const wchar_t* subKey) {
    return std::make_unique<CButtonStore>(m_texts, subKey);
}

void CButtonStore::GetButtonDefault(int button, const wchar_t* key, wchar_t (&out)[kTextChars]) {
    out[0] = L'\0';
    if (!IsButton(button)) {
        return;
    }
    // Section switch, look-up and the switch back happen as one step under the text manager's lock.
    m_texts.CopySectionText(textkey::IndexedKey(textkey::kButtonSection, button).text, key, out, kTextChars);
}

// A wrong button leaves the text empty and so gives 0.
int CButtonStore::GetButtonDefaultNumber(int button, const wchar_t* key) {
    wchar_t text[kTextChars];
    GetButtonDefault(button, key, text);
    return ParseSettingNumber(text);
}

int CButtonStore::GetSoundModeDefault() {
    wchar_t text[kTextChars];
    m_texts.CopySectionText(textkey::kDefaultSection, textkey::kSoundModeSet, text, kTextChars);
    return ParseSettingNumber(text);
}

bool CButtonStore::ReadValue(int button, ButtonValue value, int& out) {
    wchar_t name[kTextChars];
    return ButtonValueName(button, value, name) && ReadButtonDword(name, out);
}

// A value without a name stops before the registry is touched and leaves `out` as it was; the same
// holds for the overload for numbers.
bool CButtonStore::ReadValue(int button, ButtonValue value, wchar_t (&out)[kTextChars]) {
    wchar_t name[kTextChars];
    return ButtonValueName(button, value, name) && ReadButtonString(name, out);
}

// Reads without creating the key or writing a marker, which is what the rows with Seeding::Never
// need: going through ReadValue would store "Err" as their content.
void CButtonStore::PeekValue(int button, ButtonValue value, wchar_t (&out)[kTextChars]) const {
    out[0] = L'\0';
    wchar_t name[kTextChars];
    CcRegKey key;
    if (!ButtonValueName(button, value, name) || !OpenSettingsKey(KEY_QUERY_VALUE, false, key)) {
        return;
    }
    StoredBytes stored;
    QueryStoredBytes(key.Get(), name, stored);
    DecodeText(stored, out);
}

void CButtonStore::PeekValue(int button, ButtonValue value, int& out) const {
    out = 0;
    wchar_t name[kTextChars];
    CcRegKey key;
    if (!ButtonValueName(button, value, name) || !OpenSettingsKey(KEY_QUERY_VALUE, false, key)) {
        return;
    }
    StoredBytes stored;
    QueryStoredBytes(key.Get(), name, stored);
    int read = 0;
    // Turns "unset" into 0 rather than 255, so that a missing IfRunning loads as StartAgain's
    // number.
    out = DecodeNumber(stored, read) == StoredState::Unset ? 0 : read;
}

// Writes `fallback` only if the value was at the marker when first read and still is. 255 itself
// means "not set", so a stored 255 is replaced as well. If the second read fails, `current` stays
// at the marker and the write is still tried.
void CButtonStore::SeedNumber(const wchar_t* name, int found, int fallback) {
    if (found != kUnsetNumber) {
        return;
    }
    // The settings program may have saved this value since the first read; its choice wins.
    int current = kUnsetNumber;
    ReadButtonDword(name, current);
    if (current == kUnsetNumber) {
        WriteButtonDword(name, static_cast<DWORD>(fallback));
    }
}

// The same two-step check as SeedNumber, with "Err" as the marker. An empty text is a real value
// and is kept.
void CButtonStore::SeedText(const wchar_t* name, const wchar_t* found, const wchar_t* fallback) {
    if (wcscmp(found, kUnsetText) != 0) {
        return;
    }
    wchar_t current[kTextChars];
    wcscpy(current, kUnsetText);
    ReadButtonString(name, current);
    if (wcscmp(current, kUnsetText) == 0) {
        WriteButtonString(name, fallback);
    }
}

// A number row without a default key, such as the view style, is seeded with 0.
int CButtonStore::NumberDefault(int button, const SettingInfo& row) {
    return row.defaultKey ? GetButtonDefaultNumber(button, row.defaultKey) : 0;
}

// Fills in the button's missing values in two passes. For a missing Btn2ScanCode the first pass
// stores 255 and notes it; the second fetches the file's default, and SeedNumber checks that 255
// is still there before it writes. Values that are already set are only read. The flags let the
// agent skip the view style and LoadButtonConfigs seed the sound switch once rather than five
// times.
void CButtonStore::SeedButtonSettings(int button, bool includeViewStyle, bool includeSoundMode) {
    if (!IsButton(button)) {
        return;
    }
    const auto seeds = [&](const SettingInfo& row) {
        return row.seeding == Seeding::Always || (row.seeding == Seeding::BySettingsProgram && includeViewStyle);
    };
    // First every read, which marks what is missing; then the defaults in the rows' order.
    int numbers[kButtonValueCount];
    wchar_t texts[kButtonValueCount][kTextChars];
    int soundMode = kUnsetNumber;
    ForEachButtonValue([&](ButtonValue value, const SettingInfo& row) {
        const int index = static_cast<int>(value);
        // Starts at the marker so that a failed read counts as missing in the second pass.
        numbers[index] = kUnsetNumber;
        wcscpy(texts[index], kUnsetText);
        if (!seeds(row)) {
            return;
        }
        if (row.kind == SettingKind::Number) {
            ReadValue(button, value, numbers[index]);
        } else {
            ReadValue(button, value, texts[index]);
        }
    });
    if (includeSoundMode) {
        ReadButtonDword(kSoundModeValue, soundMode);
    }

    wchar_t name[kTextChars];
    wchar_t fallback[kTextChars];
    ForEachButtonValue([&](ButtonValue value, const SettingInfo& row) {
        const int index = static_cast<int>(value);
        if (!seeds(row)) {
            return;
        }
        ButtonValueName(button, value, name);
        if (row.kind == SettingKind::Number) {
            if (numbers[index] == kUnsetNumber) {
                SeedNumber(name, numbers[index], NumberDefault(button, row));
            }
        } else if (wcscmp(texts[index], kUnsetText) == 0) {
            // Unlike NumberDefault this does not check for a missing default key: the text rows
            // that are seeded all have one in the schema, and a new one needs it too.
            GetButtonDefault(button, row.defaultKey, fallback);
            SeedText(name, texts[index], fallback);
        }
    });
    if (includeSoundMode) {
        SeedNumber(kSoundModeValue, soundMode, GetSoundModeDefault());
    }
}

// Seeds all buttons first, so that the reads below find defaults in place of markers wherever the
// key can be written. The sound switch is seeded but not returned; the caller has to read it
// separately.
void CButtonStore::LoadButtonConfigs(ButtonConfig (&configs)[kButtonCount]) {
    for (int button = 1; button <= kButtonCount; ++button) {
        SeedButtonSettings(button, true, false);
    }
    int soundMode = kUnsetNumber;
    ReadButtonDword(kSoundModeValue, soundMode);
    SeedNumber(kSoundModeValue, soundMode, GetSoundModeDefault());

    for (int button = 1; button <= kButtonCount; ++button) {
        ButtonConfig& config = configs[button - 1];
        ForEachButtonValue([&](ButtonValue value, const SettingInfo& row) {
            // Each row has exactly one of configNumber and configText, so the last two branches
            // can use configText without a check. The Never rows must be tested first, because
            // ReadValue would mark them.
            if (row.configNumber && row.seeding == Seeding::Never) {
                PeekValue(button, value, config.*row.configNumber);  // never marked: 0 when missing
            } else if (row.configNumber) {
                // A number whose read fails keeps what the record held.
                ReadValue(button, value, config.*row.configNumber);
            } else if (row.seeding == Seeding::Never) {
                PeekValue(button, value, config.*row.configText);  // never marked: empty when missing
            } else {
                // A text whose read fails becomes empty.
                wchar_t read[kTextChars] = L"";
                ReadValue(button, value, read);
                wcscpy(config.*row.configText, read);
            }
        });
        LoadLaterGestures(button, config);
    }
}

// Reads the held and double gestures through one query-only handle and marks nothing. It works on
// the fields even when the key cannot be opened, so numbers left from an earlier load become 0.
void CButtonStore::LoadLaterGestures(int button, ButtonConfig& config) const {
    CcRegKey key;
    const bool opened = OpenSettingsKey(KEY_QUERY_VALUE, false, key);
    wchar_t name[kTextChars];
    StoredBytes stored;
    for (Gesture gesture : {Gesture::Long, Gesture::Double}) {
        ForEachGestureValue(gesture, [&](ButtonValue value, const SettingInfo& row) {
            GestureValueName(button, gesture, value, name);
            if (opened) {
                QueryStoredBytes(key.Get(), name, stored);
            } else {
                // `stored` is reused for every value, so without a key it is declared absent each
                // time and goes through the same decoding.
                stored.exists = false;
            }
            if (int* number = NumberFieldOf(config, gesture, row)) {
                // What the agent would act on; unset (missing, another type) is nothing: 0.
                int read = 0;
                *number = DecodeNumber(stored, read) == StoredState::Unset ? 0 : read;
            } else if (TextField* text = TextFieldOf(config, gesture, row)) {
                DecodeText(stored, *text);
            }
        });
    }
}

// Changes only the records in memory; the registry follows when SaveButtonConfigs runs. Restoring
// button 3 alone takes EnableButton and ScanCode from the file but keeps its Program, which is
// replaced only with kAllButtons. The working folder and view style are kept in both cases.
void CButtonStore::LoadButtonDefaults(ButtonConfig (&configs)[kButtonCount], int button) {
    const int first = button == kAllButtons ? 1 : button;
    const int last = button == kAllButtons ? kButtonCount : button;
    // With a single button both ends are that button, so this check keeps a wrong number from
    // indexing outside `configs`.
    if (!IsButton(first) || !IsButton(last)) {
        return;
    }
    for (int current = first; current <= last; ++current) {
        ButtonConfig& config = configs[current - 1];
        ForEachButtonValue([&](ButtonValue, const SettingInfo& row) {
            const bool fromFile = row.defaults == Defaults::FromFile ||
                                  (row.defaults == Defaults::FromFileForAllButtons && button == kAllButtons);
            if (row.defaults == Defaults::Cleared) {
                // The defaults know single keys only.
                if (row.configText) (config.*row.configText)[0] = L'\0';
                if (row.configNumber) config.*row.configNumber = 0;
            } else if (fromFile && row.configNumber) {
                config.*row.configNumber = GetButtonDefaultNumber(current, row.defaultKey);
            } else if (fromFile && row.configText) {
                GetButtonDefault(current, row.defaultKey, config.*row.configText);
            }
        });
        // An all-zero record is what IsBlankGesture looks for, so the next save removes the
        // gesture's values from the key.
        config.Long = GestureConfig{};
        config.Double = GestureConfig{};
    }
}

// Writes as much as it can: a failed value makes the result false but does not stop the rest. For
// that the write always stands to the left of `&& saved`; the other way round, the first failure
// would skip all later writes.
bool CButtonStore::SaveButtonConfigs(const ButtonConfig (&configs)[kButtonCount], int soundMode) {
    bool saved = true;
    wchar_t name[kTextChars];
    for (int button = 1; button <= kButtonCount; ++button) {
        const ButtonConfig& config = configs[button - 1];
        const std::wstring keys = SavedKeyCombination(config);
        ForEachButtonValue([&](ButtonValue value, const SettingInfo& row) {
            // Leaves the lambda for this row only; the stored working folder stays as it is.
            if (!row.savedByOk) {
                return;
            }
            ButtonValueName(button, value, name);
            if (row.isKeyCombination) {
                // Without a combination the value goes: a key without one stays as it was before them.
                saved = (!keys.empty() ? WriteButtonString(name, keys.c_str()) : RemoveButtonValue(name)) && saved;
            } else if (row.configNumber) {
                saved = WriteButtonDword(name, static_cast<DWORD>(SavedNumber(config, value, keys))) && saved;
            } else {
                wchar_t bounded[kTextChars];
                CopyText(bounded, config.*row.configText);
                saved = WriteButtonString(name, bounded) && saved;
            }
        });
        for (Gesture gesture : {Gesture::Long, Gesture::Double}) {
            saved = SaveLaterGesture(button, gesture, config) && saved;
        }
    }
    return WriteButtonDword(kSoundModeValue, static_cast<DWORD>(soundMode)) && saved;
}

// Stores one held or double gesture, or removes all its values when the record is blank. A record
// that is switched off but still has, say, a program is not blank: it is stored with EnableButton
// 0, so its content survives for later.
bool CButtonStore::SaveLaterGesture(int button, Gesture gesture, const ButtonConfig& config) {
    const GestureConfig& record = GestureOf(config, gesture);
    const bool blank = IsBlankGesture(record);
    const std::wstring keys = SavedKeyCombination(record);
    bool saved = true;
    wchar_t name[kTextChars];
    ForEachGestureValue(gesture, [&](ButtonValue value, const SettingInfo& row) {
        GestureValueName(button, gesture, value, name);
        // Tested before savedByOk, so that a blank gesture also loses its stored working folder,
        // which a normal save does not touch.
        if (blank) {
            saved = RemoveButtonValue(name) && saved;
        } else if (!row.savedByOk) {
            return;
        } else if (row.isKeyCombination) {
            saved = (!keys.empty() ? WriteButtonString(name, keys.c_str()) : RemoveButtonValue(name)) && saved;
        } else if (const int* number = NumberFieldOf(config, gesture, row)) {
            // The same rule as SavedNumber, applied to this gesture's own combination, since
            // SavedNumber reads only the press's fields.
            const int stored = value == ButtonValue::ScanCode && !keys.empty() ? 0 : *number;
            saved = WriteButtonDword(name, static_cast<DWORD>(stored)) && saved;
        } else if (const TextField* text = TextFieldOf(config, gesture, row)) {
            wchar_t bounded[kTextChars];
            CopyText(bounded, *text);
            saved = WriteButtonString(name, bounded) && saved;
        }
    });
    return saved;
}
