#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ButtonSchema.h"
#include "CcHandles.h"
#include "TextMgr.h"

// What each of the five buttons does, and whether the confirmation sound is on, kept per user under one
// registry key. The settings program loads it into ButtonConfig records and saves them back; the agent
// reads single values afresh at every press. Missing values are marked unset by the read that misses
// them (255 for numbers, "Err" for texts) and seeding replaces each marker by the default from the
// per-language settings file.
//
// Every operation opens the key, handles one value and closes it again; nothing is locked or kept open,
// so any number of threads and both programs may use the store at once.

// The rows of the values (ButtonSchema.h) describe each setting; these are views of them.
const SettingInfo& ButtonValueInfo(ButtonValue value);
const SettingInfo& SoundModeInfo();

// "Btn<button>EnableButton" and so on. 1 when button is 1 to 5, else 0 with `out` empty.
int ButtonValueName(int button, ButtonValue value, wchar_t (&out)[kTextChars]);
// The same for a gesture: "Btn<button>LongEnableButton"; 0 with `out` empty also when the gesture has no
// such value (a held gesture's view style).
int GestureValueName(int button, Gesture gesture, ButtonValue value, wchar_t (&out)[kTextChars]);
// Number from a settings-file text, read like wcstol with base 10: empty or non-numeric text gives 0.
int ParseSettingNumber(const wchar_t* text);

// What OK stores of a record (SaveButtonConfigs): its key combination in canonical form (empty for
// none, and then the Keys value goes), and each number, ScanCode 0 beside a combination so that a program
// that knows only ScanCode sends nothing rather than another key.
std::wstring SavedKeyCombination(const GestureConfig& config);
int SavedNumber(const ButtonConfig& config, ButtonValue value, const std::wstring& keys);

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
    // The same for any gesture: the press's is LoadButtonAction; a held or double gesture's values are
    // never seeded (a missing number reads as kUnsetNumber, a missing text as empty), only
    // "SoundModeSet" is when it is unset.
    bool LoadGestureAction(int button, Gesture gesture, ButtonActionSettings& out);
    // Whether the settings key sets the held or double gesture of `button` (GestureIsSet); the press is
    // always "set". False when the key cannot be opened.
    bool IsGestureSet(int button, Gesture gesture) const;
    // Both held and double gestures of `button` through one open of the key (none set when it cannot be
    // opened).
    SetGestures ReadSetGestures(int button) const;
    // "LongPressTime" and "DoublePressTime", each its default where unusable or when the key cannot be
    // opened. Reads only.
    GestureTimings LoadGestureTimings() const;

    // The default text of `key` for `button` from the settings file (empty when missing).
    void GetButtonDefault(int button, const wchar_t* key, wchar_t (&out)[kTextChars]);
    int GetButtonDefaultNumber(int button, const wchar_t* key);
    // The default of "SoundModeSet" from the settings file's default section.
    int GetSoundModeDefault();

    // Replaces the unset values of one button by their defaults. The settings program includes ViewStyle,
    // the agent "SoundModeSet".
    void SeedButtonSettings(int button, bool includeViewStyle, bool includeSoundMode);
    // Seeds every button and "SoundModeSet", then reads the five records, their held and double gestures
    // too (unmarked: a missing number reads as 0, a missing text as empty).
    void LoadButtonConfigs(ButtonConfig (&configs)[kButtonCount]);
    // Fills records from the settings-file defaults without touching the registry: all buttons (the
    // restore-defaults command; CurrentDir and ViewStyle stay), or one (Program stays as well). The held
    // and double gestures are cleared: the defaults set none.
    static constexpr int kAllButtons = 0;
    void LoadButtonDefaults(ButtonConfig (&configs)[kButtonCount], int button);
    // Writes the records (CurrentDir excepted: it keeps its stored value) and the sound switch. A record
    // with a key combination is saved with the combination's canonical text and ScanCode 0, so that a
    // program that knows only ScanCode sends nothing rather than another key; a record without one
    // removes the button's Keys value. A held or double gesture is saved the same way, except that a
    // blank one (IsBlankGesture) removes its values.
    bool SaveButtonConfigs(const ButtonConfig (&configs)[kButtonCount], int soundMode);

    const wchar_t* GetSubKey() const { return m_subKey.c_str(); }
    // A store over another key with the same defaults (a program's own settings). Virtual so that tests
    // can make the writes of every key fail in one count.
    virtual std::unique_ptr<CButtonStore> StoreFor(const wchar_t* subKey);
    static constexpr size_t kMaxSubKeyChars = 32767;

private:
    // The held and double gestures of one button into `config`, without marking anything.
    void LoadLaterGestures(int button, ButtonConfig& config) const;
    bool SaveLaterGesture(int button, Gesture gesture, const ButtonConfig& config);
    bool ReadValue(int button, ButtonValue value, int& out);
    bool ReadValue(int button, ButtonValue value, wchar_t (&out)[kTextChars]);
    // A text read without marking anything: missing, of another type or too long reads as empty.
    void PeekValue(int button, ButtonValue value, wchar_t (&out)[kTextChars]) const;
    // The same for a number: missing or of another type reads as 0 (what the agent acts on).
    void PeekValue(int button, ButtonValue value, int& out) const;
    // The settings key opened with `access`, created when missing with `create`; false when it cannot be.
    bool OpenSettingsKey(REGSAM access, bool create, CcRegKey& key) const;
    // The default of a value that seeding finds unset: its settings-file key's, or 0 without one.
    int NumberDefault(int button, const SettingInfo& row);
    // Writes a default over a value that the first read of this seeding found unset, unless another
    // writer stored a real value in between.
    void SeedNumber(const wchar_t* name, int found, int fallback);
    void SeedText(const wchar_t* name, const wchar_t* found, const wchar_t* fallback);

    CTextMgr& m_texts;
    std::wstring m_subKey;
};
