#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ButtonStore.h"
#include "ProgramSettings.h"

// Backing up and restoring the button settings as a registry script in the registry editor's format
// ("Windows Registry Editor Version 5.00", UTF-16 LE with a byte-order mark): exactly the settings key
// (HKEY_CURRENT_USER\<kButtonSettingsKey>) and its known values, and the programs' own keys
// (HKEY_CURRENT_USER\<kProgramSettingsKey>\<file name>, ProgramSettings.h) with their per-button values,
// so that the system's own "reg import" and the registry editor read it too.
//
// The parsing and checking are pure functions over bytes, so that tests can feed them hostile files; the
// registry is reached only through CButtonStore. An import is all or nothing: the whole file is checked
// before anything is written, and a failed write puts back every value it had replaced. Nothing named in
// a file is ever started, opened or looked at: paths are texts like any other.
namespace transfer {

// How an export or import ended. The numbers are the exit codes of the settings program's "/export" and
// "/import" switches, so they never change.
enum class Result : int {
    Done = 0,
    Usage = 1,               // the switch without exactly one file name
    FileNotFound = 2,        // the file is missing, cannot be opened, or is not a plain file
    FileEmpty = 3,           // the file holds no byte
    FileTooLarge = 4,        // more than kMaxFileBytes: not read at all
    NotRegistryScript = 5,   // another format or encoding: no UTF-16 LE byte-order mark, or not the header
    Malformed = 6,           // a line that is not a key, a value, a comment or blank; deletions; bad escapes;
                             // a key twice
    OtherKey = 7,            // a key other than the settings key and the programs' keys (another hive, another
                             // path, a program key whose name is no file name of at most 255 characters)
    UnknownValue = 8,        // a value name that is not one of the key's settings (the default value "@" too; in a
                             // program's key also "SoundModeSet", the timings and "Btn<n>ViewStyle")
    WrongType = 9,           // a known value of another type than the store's
    BadValue = 10,           // a number out of its range, or a text longer than 259 characters
    EmbeddedNul = 11,        // a NUL character in the file or inside a text
    DuplicateValue = 12,     // a value named twice
    NoSettings = 13,         // neither values in the settings key nor a program's key
    ReadFailed = 14,         // the settings key cannot be read; import: a value it replaces is too large
    WriteFileFailed = 15,    // export: the file cannot be written
    RegistryWriteFailed = 16,  // import: a write failed; what it had written was put back
    RestoreFailed = 17,      // import: a write failed and putting back failed too: the key may be changed
    SettingsOpen = 18,       // import: a settings window is open, and its OK would write its older values back
    BadKeyCombination = 19,  // a button's key combination that is neither empty nor a combination
    TooManyPrograms = 20,    // import, OK: the programs' keys would then be more than kMaxProgramKeys; nothing
                             // was written
    TooManyStoredPrograms = 21,  // the programs key holds more than kMaxProgramKeys programs' keys (put there
                                 // by hand): neither exported nor written to, rather than some left out
};
inline constexpr int kResultCount = 22;

// Files larger than this are refused before a byte is read. An export of the settings key's 128 values
// and 100 programs' keys of 120 values each (every gesture of every button), every text at its longest
// and written as bytes (hex(1), 12 bytes of file per character), stays below 24 MiB.
inline constexpr DWORD kMaxFileBytes = 32 * 1024 * 1024;

inline constexpr wchar_t kHeader[] = L"Windows Registry Editor Version 5.00";
inline constexpr wchar_t kHiveName[] = L"HKEY_CURRENT_USER";

// The known values, each button's in a block of its own: "Btn<n>EnableButton" ... "Btn<n>Keys" (the
// press's, in the order of the rows, ButtonSchema.h), then the held gesture's "Btn<n>LongEnableButton" ...
// and the double gesture's "Btn<n>DoubleEnableButton" ... (each gesture's rows in the same order), for
// buttons 1 to 5; then the global ones: "SoundModeSet", "LongPressTime", "DoublePressTime",
// "BrightnessScreens", "BrightnessStep" and "ShowBrightnessLevel".
namespace indexdetail {

// One place in a button's block: which gesture's value it is.
struct Slot {
    Gesture gesture;
    ButtonValue value;
};
constexpr int CountSlots() {
    int count = 0;
    for (Gesture gesture : kGestures) {
        for (int value = 0; value < kButtonValueCount; ++value) {
            count += GestureHasValue(gesture, static_cast<ButtonValue>(value)) ? 1 : 0;
        }
    }
    return count;
}
inline constexpr int kSlotCount = CountSlots();
struct SlotTable {
    Slot slots[kSlotCount];
};
constexpr SlotTable MakeSlots() {
    SlotTable table{};
    int at = 0;
    for (Gesture gesture : kGestures) {
        for (int value = 0; value < kButtonValueCount; ++value) {
            if (GestureHasValue(gesture, static_cast<ButtonValue>(value))) {
                table.slots[at++] = Slot{gesture, static_cast<ButtonValue>(value)};
            }
        }
    }
    return table;
}
inline constexpr SlotTable kSlots = MakeSlots();

}  // namespace indexdetail

inline constexpr int kValuesPerButton = indexdetail::kSlotCount;
inline constexpr int kSoundModeIndex = kButtonCount * kValuesPerButton;
inline constexpr int kLongPressTimeIndex = kSoundModeIndex + 1;
inline constexpr int kDoublePressTimeIndex = kSoundModeIndex + 2;
inline constexpr int kBrightnessScreensIndex = kSoundModeIndex + 3;
inline constexpr int kBrightnessStepIndex = kSoundModeIndex + 4;
inline constexpr int kShowBrightnessLevelIndex = kSoundModeIndex + 5;
inline constexpr int kValueCount = kSoundModeIndex + 6;
// Whether `index` is one of a button's values (any gesture's) rather than a global one.
constexpr bool IsButtonIndex(int index) { return index >= 0 && index < kSoundModeIndex; }

using Kind = SettingKind;

struct ValueRule {
    Kind kind;
    DWORD minimum;  // numbers: the range the program gives the value
    DWORD maximum;
    // Texts: a program or a folder, which may hold no hidden character (HasHiddenCharacter).
    bool isPath = false;
    // Texts: empty or a key combination (KeyCombination.h).
    bool isKeyCombination = false;
};

// Pure: whether `text` holds a character that a path never needs and that can make what a user reads
// differ from what starts: a control character (U+0000 to U+001F, U+007F to U+009F), a bidirectional
// control (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), or one half of a surrogate pair
// without the other.
bool HasHiddenCharacter(const std::wstring& text);
// Pure: `text` with each such hidden character replaced by U+FFFD, for showing a text as it is.
std::wstring ShownPlainly(const std::wstring& text);

// Index of a known value (0..kValueCount-1), matched without regard to case as the registry does; -1
// for any other name.
int FindValue(const wchar_t* name, size_t length);
// The index of a button's value (1..5) for the press, or for `gesture`; -1 when there is none (a held
// gesture's view style, a button out of range).
int ValueIndex(int button, ButtonValue value);
int ValueIndex(int button, Gesture gesture, ButtonValue value);
// Of a button's value (index below kSoundModeIndex): its button (1..5), gesture and value. The button is
// 0 for the global ones.
int ButtonOfIndex(int index);
Gesture GestureOfIndex(int index);
ButtonValue ValueOfIndex(int index);
// The value's name as the store writes it, and its rule.
void ValueName(int index, wchar_t (&out)[kTextChars]);
ValueRule RuleOf(int index);

// Whether a known value may be in a program's key: the per-button values but "Btn<n>ViewStyle" (the
// assignment dialog's view is the same in every program); "SoundModeSet" is global.
bool IsProgramValue(int index);

// One key's known values: for each, whether it is there, and its number or text.
struct Values {
    bool present[kValueCount] = {};
    DWORD number[kValueCount] = {};
    std::wstring text[kValueCount];
    // A present value that, when empty (a text "", a number 0), the write removes from the key in place
    // of writing it: a Keys value that means "no combination" (a file's button whose key it sets without
    // one, the dialog's record without one), so that a key without combinations stays as it was written
    // before them; and every value of a held or double gesture that the dialog holds blank, which is
    // stored as no values. Such a value is not exported either.
    bool removedWhenEmpty[kValueCount] = {};
    int Count() const;
    // Whether a write removes the present value `index` rather than writing it.
    bool IsRemovedWhenEmpty(int index) const;
};

// A program's own key: the file name it is named by and its values (IsProgramValue only). A key without
// values names a program that has no button of its own yet.
struct ProgramValues {
    std::wstring name;
    Values values;
    // What a write does with the known values of the stored key that `values` does not hold. Merge (a
    // file's key): they stay. Whole (the settings program's copy of a key): those of the buttons in
    // `wholeButtons` (bit n-1 for button n) are removed, so that the key holds exactly `values` for them;
    // the other buttons' stay. Remove: every known value is removed, and then the key when nothing else
    // is left in it.
    enum class Write { Merge, Whole, Remove };
    Write write = Write::Merge;
    unsigned wholeButtons = 0x1F;
    // Whether a write removes the known value `index` when `values` does not hold it.
    bool RemovesMissing(int index) const;
};

// What a file holds or an export writes: the settings key's values, then the programs' keys (at most
// kMaxProgramKeys, names unique without regard to case), in order.
struct Snapshot : Values {
    std::vector<ProgramValues> programs;
};

// Where a check failed: the 1-based line of the file and the value's name (empty when none).
struct Problem {
    int line = 0;
    std::wstring value;
};

// Pure: checks that the value of `index` may be stored. Done, WrongType, BadValue (a number whose low 16
// bits, which the agent reads, are out of range, or a timing whose 32 bits are; a text too long; a path
// with a hidden character), BadKeyCombination or EmbeddedNul.
Result CheckValue(int index, const Values& snapshot);

// Pure: the file's bytes as a registry script of the snapshot's present values, in the order of the
// known values: numbers as dword:xxxxxxxx, texts in double quotes with \ and " escaped, and texts with a
// line break or another control character as hex(1) (UTF-16 LE bytes with the terminator), which the
// registry editor writes for such texts and every reader takes.
std::vector<BYTE> Serialize(const Snapshot& snapshot);

// Pure: reads a whole file. Done with `out` filled, or the first problem found with `where` saying where;
// a number is kept as the agent would read it once stored (its low 16 bits, the timings' all 32 bits,
// StoredValueDecoder.h);
// `out` is then empty. A button whose ScanCode the file sets without its Keys gets an empty Keys (no
// combination) that the write removes (removedWhenEmpty), as a file written before combinations means.
// The header is checked before any other line is looked at, and the lines are walked one at a time:
// what Parse holds besides `out` stays a line's worth, whatever the file holds. More than
// kMaxProgramKeys programs' keys are TooManyPrograms.
Result Parse(const BYTE* data, size_t bytes, Snapshot& out, Problem* where = nullptr);

// The file at `path`, at most kMaxFileBytes, checked by Parse. Refuses anything but a plain file.
Result ReadScript(const wchar_t* path, Snapshot& out, Problem* where = nullptr);
// Writes `snapshot` to `path`, replacing a file there only once the new one is whole (WriteWholeFile).
// WriteFileFailed when it cannot; a file at `path` is then unchanged.
Result WriteScript(const wchar_t* path, const Snapshot& snapshot);

// The settings as the dialog holds them: the five records (every gesture; a held or double gesture that
// holds nothing, IsBlankGesture, gives no values) and the sound switch, each number as the agent would
// read it once stored (its low 16 bits); what an import would refuse is left out.
void FromRecords(const ButtonConfig (&records)[kButtonCount], int soundMode, Snapshot& out);
// What the settings dialog's OK writes to the settings key, exactly as CButtonStore::SaveButtonConfigs
// writes it: each record's values of every gesture as the dialog holds them (texts cut to 259 characters;
// a key combination in its canonical form with ScanCode 0, and without one a Keys value that the write
// removes) and the sound switch; a blank held or double gesture as values that the write removes, all of
// them; the working folder ("CurrentDir") only of the gestures in `folderGestures` (GestureBit), those
// whose folder was set in the dialog. For WriteToStore with SettingsValues::AsTheDialogHoldsThem.
void FromSavedRecords(const ButtonConfig (&records)[kButtonCount], int soundMode, unsigned folderGestures,
                      Snapshot& out);
// Copies the present values of every gesture into the records; `soundMode` gets "SoundModeSet" when
// present, else stays.
void ToRecords(const Snapshot& snapshot, ButtonConfig (&records)[kButtonCount], int& soundMode);

// The gesture timings in a snapshot, by these bits.
inline constexpr unsigned kLongPressTimeBit = 1u;
inline constexpr unsigned kDoublePressTimeBit = 2u;
// Puts the timings of `which` into `out`, each only when it is a usable time (IsGestureTime).
void PutTimings(const GestureTimings& timings, unsigned which, Values& out);
// The timings `values` holds into `timings` (the others stay); the bits of those it held.
unsigned TakeTimings(const Values& values, GestureTimings& timings);

// The brightness settings in a snapshot, by these bits.
inline constexpr unsigned kBrightnessScreensBit = 1u;
inline constexpr unsigned kBrightnessStepBit = 2u;
inline constexpr unsigned kShowBrightnessLevelBit = 4u;
inline constexpr unsigned kAllBrightnessBits = kBrightnessScreensBit | kBrightnessStepBit | kShowBrightnessLevelBit;
// Puts the brightness settings of `which` into `out`, each only when it is in its range.
void PutBrightness(const BrightnessSettings& brightness, unsigned which, Values& out);
// The brightness settings `values` holds into `brightness` (the others stay); the bits of those it held.
unsigned TakeBrightness(const Values& values, BrightnessSettings& brightness);

// The known values as the key holds them, read without marking or seeding anything, and with
// `programsKey` the programs' keys below it (ListProgramKeys), each value as the agent reads it
// (StoredValueDecoder.h: a number's low 16 bits or a timing's 32, a REG_MULTI_SZ's first text). A value that is missing,
// of another type or that an import would refuse (a text too long for a record, a number out of range)
// is left out. ReadFailed when a
// key exists but cannot be read or listed, TooManyStoredPrograms when the programs key holds more than
// kMaxProgramKeys programs' keys, NoSettings when there is neither a known value nor a program's key.
Result FromStore(CButtonStore& store, Snapshot& out, const wchar_t* programsKey = nullptr);
// Only the programs' keys below `programsKey`, read as FromStore reads them: Done (also for none),
// ReadFailed or TooManyStoredPrograms, with `out` empty unless Done.
Result ProgramsFromStore(CButtonStore& store, const wchar_t* programsKey, std::vector<ProgramValues>& out);
// Lays `from` over `into`: a program of `from` that `into` has gets the values `from` holds in place of
// its own (the others stay, as an import leaves them); one it lacks is added. Names compare without case.
void MergePrograms(std::vector<ProgramValues>& into, const std::vector<ProgramValues>& from);

// Whose values the snapshot's settings-key values are. Checked: a file's, which must pass CheckValue as
// Parse checks them. AsTheDialogHoldsThem: the settings dialog's records (FromSavedRecords), written as
// its OK has always written them, also what it read from the store and the import would refuse; the
// programs' keys are checked either way.
enum class SettingsValues { Checked, AsTheDialogHoldsThem };

// Writes the snapshot's present values through the store, and its programs' keys below `programsKey`
// through stores for them (CButtonStore::StoreFor) as each one's `write` says, all or nothing across the
// keys: each value it replaces or removes is read first (ReadStoredValue); when a write fails, every
// value written or removed so far, the failed one included, is put back (RestoreStoredValue), and every
// key that the write made is removed again (the programs key too when it made it). Done, RegistryWriteFailed (restored) or RestoreFailed. The
// snapshot must have passed Parse or CheckValue (its settings-key values need not with
// AsTheDialogHoldsThem): it is checked again and refused as a whole otherwise (OtherKey for programs
// without `programsKey`). With programs, the programs' keys that would then be below `programsKey` (those
// stored, those the snapshot adds, less those it removes) count: TooManyPrograms for more than
// kMaxProgramKeys, TooManyStoredPrograms when more than that are stored already, each with nothing
// written. ReadFailed, with nothing written, when a value it would replace cannot be read or is too large
// to be put back, or when the programs key cannot be listed.
Result WriteToStore(CButtonStore& store, const Snapshot& snapshot, Problem* where = nullptr,
                    const wchar_t* programsKey = nullptr, SettingsValues settingsValues = SettingsValues::Checked);

// The text key of the message for a result (textkey::kMsgTransfer...); null for Done.
const wchar_t* MessageKey(Result result);

}  // namespace transfer
