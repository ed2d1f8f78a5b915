#include "ButtonStore.h"

#include <cwchar>
#include <initializer_list>
#include <memory>
#include <string>

#include "CcHandles.h"
#include "CcRegistry.h"
#include "KeyCombination.h"
#include "TextKeys.h"

namespace {

// Indexed by ButtonValue. The ranges are what the programs give each value: the settings program shows a
// button enabled for 1 only, knows two actions and three view styles, and the store keeps the low 16
// bits of a number (so a scan code above 65535 would not survive); the sound is on for exactly 1.
constexpr SettingInfo kValues[] = {
    {L"EnableButton", textkey::kEnableButton, SettingKind::Number, 0, 1, false},
    {L"EnableAction", textkey::kEnableAction, SettingKind::Number, 0, 1, false},
    {L"Program", textkey::kProgram, SettingKind::Text, 0, 0, true},
    {L"CmdLine", textkey::kCmdLine, SettingKind::Text, 0, 0, false},
    {L"ScanCode", textkey::kScanCode, SettingKind::Number, 0, 65535, false},
    {L"Explanation", textkey::kExplanation, SettingKind::Text, 0, 0, false},
    {L"CurrentDir", textkey::kCurrentDir, SettingKind::Text, 0, 0, true},
    {L"ViewStyle", nullptr, SettingKind::Number, 0, 2, false},
    {L"Keys", nullptr, SettingKind::Text, 0, 0, false, true},
};
static_assert(sizeof kValues / sizeof kValues[0] == static_cast<size_t>(ButtonValue::Keys) + 1,
              "one entry per ButtonValue");
constexpr SettingInfo kSoundMode = {kSoundModeValue, textkey::kSoundModeSet, SettingKind::Number, 0, 1, false};

const SettingInfo& Info(ButtonValue value) { return kValues[static_cast<int>(value)]; }

bool IsButton(int button) { return button >= 1 && button <= kButtonCount; }

void CopyText(wchar_t (&out)[kTextChars], const wchar_t* text) {
    const size_t length = wcsnlen(text, kTextChars - 1);
    wmemcpy(out, text, length);
    out[length] = L'\0';
}

}  // namespace

const SettingInfo& ButtonValueInfo(ButtonValue value) { return Info(value); }

const SettingInfo& SoundModeInfo() { return kSoundMode; }

int ButtonValueName(int button, ButtonValue value, wchar_t (&out)[kTextChars]) {
    out[0] = L'\0';
    if (!IsButton(button)) {
        return 0;
    }
    swprintf(out, kTextChars, L"Btn%d%ls", button, Info(value).suffix);
    return 1;
}

int ParseSettingNumber(const wchar_t* text) {
    // long is 32 bits on Windows, so wcstol itself clamps to the range of int.
    return text ? static_cast<int>(wcstol(text, nullptr, 10)) : 0;
}

CButtonStore::CButtonStore(CTextMgr& texts, const wchar_t* subKey) : m_texts(texts) {
    // A key path is at most 32,767 characters (a program's key below the settings' parent is longer
    // than a record's text may be); a longer one is no key, and the store then reaches none.
    if (subKey && wcsnlen(subKey, kMaxSubKeyChars + 1) <= kMaxSubKeyChars) {
        m_subKey = subKey;
    }
}

bool CButtonStore::ReadButtonDword(const wchar_t* name, int& out) {
    CcRegistry key;
    if (!m_subKey[0] || !key.Create(m_subKey.c_str(), KEY_ALL_ACCESS)) {
        return false;
    }
    out = static_cast<int>(key.QueryDword(name) & 0xFFFF);
    return true;
}

bool CButtonStore::ReadButtonString(const wchar_t* name, wchar_t (&out)[kTextChars]) {
    CcRegistry key;
    if (!m_subKey[0] || !key.Create(m_subKey.c_str(), KEY_ALL_ACCESS)) {
        return false;
    }
    // Read into a record-sized buffer: a corrupted value of any size costs no allocation.
    wchar_t text[kTextChars];
    switch (key.PeekString(name, text, kTextChars)) {
    case CcRegistry::ValueRead::Found:
        wcscpy(out, text);
        break;
    case CcRegistry::ValueRead::TooLong:
        out[0] = L'\0';  // a path cut short could name another program
        break;
    case CcRegistry::ValueRead::Missing:
    case CcRegistry::ValueRead::WrongType:
        key.SetString(name, kUnsetText);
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

CButtonStore::ActionRead CButtonStore::ReadButtonAction(int button, ButtonActionSettings& out) {
    CcRegistry key;
    if (!IsButton(button) || !m_subKey[0] || !key.Open(m_subKey.c_str(), KEY_QUERY_VALUE)) {
        return ActionRead::KeyNotOpened;
    }
    bool unset = false;
    wchar_t name[kTextChars];
    const auto number = [&](const wchar_t* valueName, int& field) {
        DWORD value = 0;
        // Anything but a 4-byte REG_DWORD reads as the marker, as ReadButtonDword returns it.
        field = key.PeekDword(valueName, value) == CcRegistry::ValueRead::Found ? static_cast<int>(value & 0xFFFF)
                                                                                 : kUnsetNumber;
        unset = unset || field == kUnsetNumber;
    };
    const auto text = [&](ButtonValue value, wchar_t (&field)[kTextChars]) {
        ButtonValueName(button, value, name);
        switch (key.PeekString(name, field, kTextChars)) {
        case CcRegistry::ValueRead::Found:
            break;
        case CcRegistry::ValueRead::TooLong:
            field[0] = L'\0';
            return;
        case CcRegistry::ValueRead::Missing:
        case CcRegistry::ValueRead::WrongType:
            wcscpy(field, kUnsetText);
            break;
        }
        unset = unset || wcscmp(field, kUnsetText) == 0;
    };
    const auto buttonNumber = [&](ButtonValue value, int& field) {
        ButtonValueName(button, value, name);
        number(name, field);
    };
    buttonNumber(ButtonValue::EnableButton, out.EnableButton);
    buttonNumber(ButtonValue::EnableAction, out.EnableAction);
    text(ButtonValue::Program, out.Program);
    text(ButtonValue::CmdLine, out.CmdLine);
    buttonNumber(ButtonValue::ScanCode, out.ScanCode);
    text(ButtonValue::Explanation, out.Explanation);
    text(ButtonValue::CurrentDir, out.CurrentDir);
    ButtonValueName(button, ButtonValue::Keys, name);
    if (key.PeekString(name, out.Keys, kTextChars) != CcRegistry::ValueRead::Found) {
        out.Keys[0] = L'\0';  // no combination: the ScanCode road
    }
    number(kSoundModeValue, out.SoundMode);
    return unset ? ActionRead::NeedsSeeding : ActionRead::Complete;
}

bool CButtonStore::LoadButtonAction(int button, ButtonActionSettings& out) {
    // Nearly every press finds everything set: one open for reading, no write access asked for.
    const ActionRead first = ReadButtonAction(button, out);
    if (first == ActionRead::Complete) {
        return true;
    }
    if (!IsButton(button)) {
        return false;
    }
    SeedButtonSettings(button, false, true);
    // What seeding could not store (the key cannot be written) stays at its marker.
    return ReadButtonAction(button, out) != ActionRead::KeyNotOpened;
}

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

bool CButtonStore::ReadValue(int button, ButtonValue value, wchar_t (&out)[kTextChars]) {
    wchar_t name[kTextChars];
    return ButtonValueName(button, value, name) && ReadButtonString(name, out);
}

void CButtonStore::PeekValue(int button, ButtonValue value, wchar_t (&out)[kTextChars]) const {
    out[0] = L'\0';
    wchar_t name[kTextChars];
    CcRegistry key;
    if (!ButtonValueName(button, value, name) || !m_subKey[0] || !key.Open(m_subKey.c_str(), KEY_QUERY_VALUE) ||
        key.PeekString(name, out, kTextChars) != CcRegistry::ValueRead::Found) {
        out[0] = L'\0';
    }
}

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

void CButtonStore::SeedButtonSettings(int button, bool includeViewStyle, bool includeSoundMode) {
    if (!IsButton(button)) {
        return;
    }
    // First every read, which marks what is missing; then the defaults in a fixed order.
    int enableButton = kUnsetNumber, enableAction = kUnsetNumber, scanCode = kUnsetNumber;
    int viewStyle = kUnsetNumber, soundMode = kUnsetNumber;
    wchar_t program[kTextChars], cmdLine[kTextChars], explanation[kTextChars], currentDir[kTextChars];
    for (wchar_t* text : {program, cmdLine, explanation, currentDir}) {
        wcscpy(text, kUnsetText);
    }
    ReadValue(button, ButtonValue::EnableButton, enableButton);
    ReadValue(button, ButtonValue::EnableAction, enableAction);
    ReadValue(button, ButtonValue::Program, program);
    ReadValue(button, ButtonValue::CmdLine, cmdLine);
    ReadValue(button, ButtonValue::ScanCode, scanCode);
    ReadValue(button, ButtonValue::Explanation, explanation);
    ReadValue(button, ButtonValue::CurrentDir, currentDir);
    if (includeViewStyle) {
        ReadValue(button, ButtonValue::ViewStyle, viewStyle);
    }
    if (includeSoundMode) {
        ReadButtonDword(kSoundModeValue, soundMode);
    }

    wchar_t name[kTextChars];
    wchar_t fallback[kTextChars];
    const auto seedNumber = [&](ButtonValue value, int found) {
        if (found == kUnsetNumber) {
            ButtonValueName(button, value, name);
            SeedNumber(name, found, GetButtonDefaultNumber(button, Info(value).defaultKey));
        }
    };
    const auto seedText = [&](ButtonValue value, const wchar_t* found) {
        if (wcscmp(found, kUnsetText) == 0) {
            ButtonValueName(button, value, name);
            GetButtonDefault(button, Info(value).defaultKey, fallback);
            SeedText(name, found, fallback);
        }
    };
    seedNumber(ButtonValue::EnableButton, enableButton);
    seedNumber(ButtonValue::EnableAction, enableAction);
    seedText(ButtonValue::Program, program);
    seedText(ButtonValue::CmdLine, cmdLine);
    seedNumber(ButtonValue::ScanCode, scanCode);
    seedText(ButtonValue::Explanation, explanation);
    seedText(ButtonValue::CurrentDir, currentDir);
    if (includeViewStyle && viewStyle == kUnsetNumber) {
        ButtonValueName(button, ButtonValue::ViewStyle, name);
        SeedNumber(name, viewStyle, 0);
    }
    if (includeSoundMode) {
        SeedNumber(kSoundModeValue, soundMode, GetSoundModeDefault());
    }
}

void CButtonStore::LoadButtonConfigs(ButtonConfig (&configs)[kButtonCount]) {
    for (int button = 1; button <= kButtonCount; ++button) {
        SeedButtonSettings(button, true, false);
    }
    int soundMode = kUnsetNumber;
    ReadButtonDword(kSoundModeValue, soundMode);
    SeedNumber(kSoundModeValue, soundMode, GetSoundModeDefault());

    for (int button = 1; button <= kButtonCount; ++button) {
        ButtonConfig& config = configs[button - 1];
        ReadValue(button, ButtonValue::EnableButton, config.EnableButton);
        ReadValue(button, ButtonValue::EnableAction, config.EnableAction);
        // A text whose read fails becomes empty; a number keeps what the record held.
        const struct {
            ButtonValue value;
            wchar_t* field;
        } texts[] = {{ButtonValue::Program, config.Program},
                     {ButtonValue::Explanation, config.Explanation},
                     {ButtonValue::CmdLine, config.CmdLine},
                     {ButtonValue::CurrentDir, config.CurrentDir}};
        for (const auto& text : texts) {
            wchar_t read[kTextChars] = L"";
            ReadValue(button, text.value, read);
            wcscpy(text.field, read);
        }
        ReadValue(button, ButtonValue::ScanCode, config.ScanCode);
        ReadValue(button, ButtonValue::ViewStyle, config.ViewStyle);
        PeekValue(button, ButtonValue::Keys, config.Keys);
    }
}

void CButtonStore::LoadButtonDefaults(ButtonConfig (&configs)[kButtonCount], int button) {
    const int first = button == kAllButtons ? 1 : button;
    const int last = button == kAllButtons ? kButtonCount : button;
    if (!IsButton(first) || !IsButton(last)) {
        return;
    }
    for (int current = first; current <= last; ++current) {
        ButtonConfig& config = configs[current - 1];
        config.EnableButton = GetButtonDefaultNumber(current, textkey::kEnableButton);
        config.EnableAction = GetButtonDefaultNumber(current, textkey::kEnableAction);
        GetButtonDefault(current, textkey::kCmdLine, config.CmdLine);
        config.ScanCode = GetButtonDefaultNumber(current, textkey::kScanCode);
        GetButtonDefault(current, textkey::kExplanation, config.Explanation);
        config.Keys[0] = L'\0';  // the defaults know single keys only
        if (button == kAllButtons) {
            GetButtonDefault(current, textkey::kProgram, config.Program);
        }
    }
}

bool CButtonStore::SaveButtonConfigs(const ButtonConfig (&configs)[kButtonCount], int soundMode) {
    bool saved = true;
    wchar_t name[kTextChars];
    for (int button = 1; button <= kButtonCount; ++button) {
        const ButtonConfig& config = configs[button - 1];
        const auto number = [&](ButtonValue value, int field) {
            ButtonValueName(button, value, name);
            saved = WriteButtonDword(name, static_cast<DWORD>(field)) && saved;
        };
        const auto text = [&](ButtonValue value, const wchar_t* field) {
            ButtonValueName(button, value, name);
            wchar_t bounded[kTextChars];
            CopyText(bounded, field);
            saved = WriteButtonString(name, bounded) && saved;
        };
        const std::wstring keys = config.Keys[0] ? keys::CanonicalKeyCombination(config.Keys) : std::wstring();
        number(ButtonValue::EnableButton, config.EnableButton);
        number(ButtonValue::EnableAction, config.EnableAction);
        text(ButtonValue::Program, config.Program);
        text(ButtonValue::CmdLine, config.CmdLine);
        text(ButtonValue::Explanation, config.Explanation);
        number(ButtonValue::ScanCode, keys.empty() ? config.ScanCode : 0);
        number(ButtonValue::ViewStyle, config.ViewStyle);
        ButtonValueName(button, ButtonValue::Keys, name);
        if (!keys.empty()) {
            saved = WriteButtonString(name, keys.c_str()) && saved;
        } else {
            saved = RemoveButtonValue(name) && saved;
        }
    }
    return WriteButtonDword(kSoundModeValue, static_cast<DWORD>(soundMode)) && saved;
}
