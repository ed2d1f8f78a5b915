#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "TextMgr.h"

// What each of the five buttons does, and whether the confirmation sound is on, kept per user under one
// registry key. The settings program loads it into ButtonConfig records and saves them back; the agent
// reads single values afresh at every press. Missing values are marked unset by the read that misses
// them (255 for numbers, "Err" for texts) and seeding replaces each marker by the default from the
// per-language settings file.
//
// Every operation opens the key, handles one value and closes it again; nothing is locked or kept open,
// so any number of threads and both programs may use the store at once.

inline constexpr wchar_t kButtonSettingsKey[] =
    L"Software\\Norvane\\SentrelBtnCtrl\\Component\\ShortcutButton\\Settings";
inline constexpr int kButtonCount = 5;
inline constexpr int kUnsetNumber = 255;
inline constexpr wchar_t kUnsetText[] = L"Err";
inline constexpr wchar_t kSoundModeValue[] = L"SoundModeSet";

// One button's settings as the settings program holds them (index 0 is button 1).
struct ButtonConfig {
    int EnableButton;
    int EnableAction;  // 0 start a program, 1 keyboard event
    wchar_t Program[kTextChars];
    wchar_t Explanation[kTextChars];
    wchar_t CmdLine[kTextChars];
    int ScanCode;
    int ViewStyle;  // 0 icon list, 1 report list, 2 tree
    wchar_t CurrentDir[kTextChars];
    // A key combination ("Ctrl+C") that a keyboard event sends in place of ScanCode's single key; empty
    // for none. Saved in its canonical form, and with ScanCode 0.
    wchar_t Keys[kTextChars];
};

// What one action of a button needs (the agent, at every press and repeat). The initial values are what
// an action sees when the key cannot be opened at all: enabled but no action kind, so nothing happens.
struct ButtonActionSettings {
    int EnableButton = kUnsetNumber;
    int EnableAction = kUnsetNumber;
    wchar_t Program[kTextChars] = L"";
    wchar_t CmdLine[kTextChars] = L"";
    int ScanCode = kUnsetNumber;
    wchar_t Explanation[kTextChars] = L"";
    wchar_t CurrentDir[kTextChars] = L"";
    wchar_t Keys[kTextChars] = L"";  // missing, of another type or too long: empty, never a marker
    int SoundMode = 0;
};

// The per-button values, in the order their names are listed in ButtonValueName. Keys came later than the
// others: a key without it is complete, so it is never marked unset, never seeded and never written by a
// read.
enum class ButtonValue {
    EnableButton,
    EnableAction,
    Program,
    CmdLine,
    ScanCode,
    Explanation,
    CurrentDir,
    ViewStyle,
    Keys,
};

// What the store and the export and import know of each setting, from one table.
enum class SettingKind { Number, Text };
struct SettingInfo {
    const wchar_t* suffix;      // the name after "Btn<n>" (the sound's whole name)
    const wchar_t* defaultKey;  // key in the button's settings-file section; null: no file default
    SettingKind kind;
    DWORD minimum;  // numbers: the range the programs give the value
    DWORD maximum;
    bool isPath;  // texts: a program or a folder
    bool isKeyCombination = false;  // texts: empty or a key combination (KeyCombination.h)
};
const SettingInfo& ButtonValueInfo(ButtonValue value);
const SettingInfo& SoundModeInfo();

// "Btn<button>EnableButton" and so on. 1 when button is 1 to 5, else 0 with `out` empty.
int ButtonValueName(int button, ButtonValue value, wchar_t (&out)[kTextChars]);
// Number from a settings-file text, read like wcstol with base 10: empty or non-numeric text gives 0.
int ParseSettingNumber(const wchar_t* text);

// A value exactly as the registry holds it: type and bytes, or that there is none.
struct StoredValue {
    bool exists = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

class CButtonStore {
public:
    // `texts` supplies the defaults; `subKey` (below HKEY_CURRENT_USER) is the settings key, another one
    // only in tests.
    explicit CButtonStore(CTextMgr& texts, const wchar_t* subKey = kButtonSettingsKey);
    CButtonStore(const CButtonStore&) = delete;
    CButtonStore& operator=(const CButtonStore&) = delete;
    virtual ~CButtonStore() = default;

    // Reads a number, marking a missing value unset. `out` gets the low 16 bits of what is stored; it is
    // left unchanged when the key cannot be opened (then false).
    bool ReadButtonDword(const wchar_t* name, int& out);
    // Reads a text, marking a missing value or one of another type unset. `out` is left unchanged when
    // the key cannot be opened (then false). A stored text longer than 259 characters reads as empty: a
    // path cut short could name another program.
    bool ReadButtonString(const wchar_t* name, wchar_t (&out)[kTextChars]);
    // False for an empty name, when the key cannot be opened, or when the value cannot be stored.
    // Virtual so that tests can make writes fail part way (the import's restore is tested that way).
    virtual bool WriteButtonDword(const wchar_t* name, DWORD value);
    virtual bool WriteButtonString(const wchar_t* name, const wchar_t* text);
    // Removes a value; true also when there was none (or no key).
    virtual bool RemoveButtonValue(const wchar_t* name);

    // Reads a value as it is stored, without marking anything: for the settings export and for the
    // import's copy of what it replaces. A missing key or value gives `exists` false and Read; Failed
    // when the key exists but cannot be read; TooLarge, with nothing read, for a value of more than
    // kMaxStoredValueBytes, which no setting needs and whose size a hostile writer chooses.
    enum class StoredRead { Read, Failed, TooLarge };
    static constexpr DWORD kMaxStoredValueBytes = 64 * 1024;
    StoredRead ReadStoredValue(const wchar_t* name, StoredValue& out) const;
    // Puts back a value read by ReadStoredValue: the same type and bytes, or no value when there was none.
    virtual bool RestoreStoredValue(const wchar_t* name, const StoredValue& value);
    // Whether the key exists: Read with `exists` set; Failed when it exists but cannot be opened.
    StoredRead KeyExists(bool& exists) const;
    // Creates the key when missing (true when it exists afterwards), and removes it when it holds
    // neither values nor keys (true also when there was none).
    virtual bool CreateKey();
    virtual bool RemoveEmptyKey();

    // One button's values and "SoundModeSet" through one open of the key with read access, writing
    // nothing. A value that is missing or of a wrong type reads as its unset marker, as the single reads
    // above would return it; a text too long for a record reads as empty. KeyNotOpened leaves `out`
    // as it was; NeedsSeeding says that some value is unset.
    enum class ActionRead { KeyNotOpened, NeedsSeeding, Complete };
    ActionRead ReadButtonAction(int button, ButtonActionSettings& out);
    // The agent's read before an action: seeds the button and "SoundModeSet" (with write access) only
    // when something is unset, then reads again. False when the key cannot be opened.
    bool LoadButtonAction(int button, ButtonActionSettings& out);

    // The default text of `key` for `button` from the settings file (empty when missing).
    void GetButtonDefault(int button, const wchar_t* key, wchar_t (&out)[kTextChars]);
    int GetButtonDefaultNumber(int button, const wchar_t* key);
    // The default of "SoundModeSet" from the settings file's default section.
    int GetSoundModeDefault();

    // Replaces the unset values of one button by their defaults. The settings program includes ViewStyle,
    // the agent "SoundModeSet".
    void SeedButtonSettings(int button, bool includeViewStyle, bool includeSoundMode);
    // Seeds every button and "SoundModeSet", then reads the five records.
    void LoadButtonConfigs(ButtonConfig (&configs)[kButtonCount]);
    // Fills records from the settings-file defaults without touching the registry: all buttons (the
    // restore-defaults command; CurrentDir and ViewStyle stay), or one (Program stays as well).
    static constexpr int kAllButtons = 0;
    void LoadButtonDefaults(ButtonConfig (&configs)[kButtonCount], int button);
    // Writes the records (CurrentDir excepted: it keeps its stored value) and the sound switch. A record
    // with a key combination is saved with the combination's canonical text and ScanCode 0, so that a
    // program that knows only ScanCode sends nothing rather than another key; a record without one
    // removes the button's Keys value.
    bool SaveButtonConfigs(const ButtonConfig (&configs)[kButtonCount], int soundMode);

    const wchar_t* GetSubKey() const { return m_subKey.c_str(); }
    // A store over another key with the same defaults (a program's own settings). Virtual so that tests
    // can make the writes of every key fail in one count.
    virtual std::unique_ptr<CButtonStore> StoreFor(const wchar_t* subKey);
    static constexpr size_t kMaxSubKeyChars = 32767;

private:
    bool ReadValue(int button, ButtonValue value, int& out);
    bool ReadValue(int button, ButtonValue value, wchar_t (&out)[kTextChars]);
    // A text read without marking anything: missing, of another type or too long reads as empty.
    void PeekValue(int button, ButtonValue value, wchar_t (&out)[kTextChars]) const;
    // Writes a default over a value that the first read of this seeding found unset, unless another
    // writer stored a real value in between.
    void SeedNumber(const wchar_t* name, int found, int fallback);
    void SeedText(const wchar_t* name, const wchar_t* found, const wchar_t* fallback);

    CTextMgr& m_texts;
    std::wstring m_subKey;
};
