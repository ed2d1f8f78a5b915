#pragma once

#include <windows.h>

#include "BrightnessSettings.h"
#include "ButtonRecords.h"
#include "TextKeys.h"

// One row per value stored for each button ("Btn<n>" and the row's name), and one for the sound switch.
// Every reader and writer of the values walks these rows: the store's reads, seeding and saving, the
// agent's read at an action, the programs' own keys, the export and the import. A new value is a new row
// here and the code that acts on it.
//
// Each row is also a value of the held and double gestures (Gestures.h) unless it says PressOnly: those
// rows are the press's, but never seeded, with no default and cleared by restoring the defaults
// (GestureRowOf).
//
// X(name, kind, minimum, maximum, seed key, seeding, defaults, saved by OK, in a program's key, path,
//   key combination, read by the agent, gestures)
//   kind: Number (a REG_DWORD) or Text (REG_SZ; REG_EXPAND_SZ and REG_MULTI_SZ are read too).
//   minimum, maximum: numbers: the range the programs give the value (the settings program shows a button
//     enabled for 1 only, knows two actions and three view styles; a number keeps its low 16 bits).
//   seed key: the key of the default in the button's section of the settings file; nullptr: none.
//   seeding: who replaces a missing value by its default (Never: the value is never marked unset either).
//   defaults: what restoring the defaults does to the record's field.
//   saved by OK: whether SaveButtonConfigs writes it (the working folder keeps its stored value).
//   in a program's key: whether a program's own key may hold it.
//   path: a program or a folder, which may hold no hidden character.
//   key combination: empty or a key combination (KeyCombination.h).
//   read by the agent: whether ButtonActionSettings has the field.
//   gestures: Every (each gesture has the value) or PressOnly (a value of the button, not of an action).
#define SENTREL_BUTTON_VALUES(X)                                                                              \
    X(EnableButton, Number, 0, 1, textkey::kEnableButton, Always, FromFile, true, true, false, false, true, Every)     \
    X(EnableAction, Number, 0, 1, textkey::kEnableAction, Always, FromFile, true, true, false, false, true, Every)     \
    X(Program, Text, 0, 0, textkey::kProgram, Always, FromFileForAllButtons, true, true, true, false, true, Every)     \
    X(CmdLine, Text, 0, 0, textkey::kCmdLine, Always, FromFile, true, true, false, false, true, Every)                 \
    X(ScanCode, Number, 0, 65535, textkey::kScanCode, Always, FromFile, true, true, false, false, true, Every)         \
    X(Explanation, Text, 0, 0, textkey::kExplanation, Always, FromFile, true, true, false, false, true, Every)         \
    X(CurrentDir, Text, 0, 0, textkey::kCurrentDir, Always, Kept, false, true, true, false, true, Every)               \
    X(ViewStyle, Number, 0, 2, nullptr, BySettingsProgram, Kept, true, false, false, false, false, PressOnly)          \
    X(Keys, Text, 0, 0, nullptr, Never, Cleared, true, true, false, true, true, Every)                           \
    X(IfRunning, Number, 0, 2, nullptr, Never, Cleared, true, true, false, false, true, Every)

// The per-button values, in the order of the rows.
enum class ButtonValue {
#define SENTREL_BUTTON_VALUE_ENUM(name, ...) name,
    SENTREL_BUTTON_VALUES(SENTREL_BUTTON_VALUE_ENUM)
#undef SENTREL_BUTTON_VALUE_ENUM
};
inline constexpr int kButtonValueCount = 0
#define SENTREL_BUTTON_VALUE_COUNT(...) +1
    SENTREL_BUTTON_VALUES(SENTREL_BUTTON_VALUE_COUNT)
#undef SENTREL_BUTTON_VALUE_COUNT
    ;

enum class SettingKind { Number, Text };
// Who seeds a missing value: both programs (Always), only the settings program (the view style), only
// the agent (the sound switch; the settings program seeds it once for all buttons), or nobody.
enum class Seeding { Always, BySettingsProgram, ByAgent, Never };
// What restoring the defaults does to a record's field: the file's default, the file's default only when
// all buttons are restored, kept as it is, or emptied.
enum class Defaults { FromFile, FromFileForAllButtons, Kept, Cleared };

using TextField = wchar_t[kTextChars];

struct SettingInfo {
    const wchar_t* suffix;      // the name after "Btn<n>" (the sound's whole name)
    const wchar_t* defaultKey;  // key of the default in the settings file; null: none
    SettingKind kind;
    DWORD minimum;  // numbers: the range the programs give the value
    DWORD maximum;
    bool isPath;
    bool isKeyCombination;
    Seeding seeding;
    Defaults defaults;
    bool savedByOk;
    bool inProgramKey;
    // The record fields of the value (null where the record has none, or the value is of the other kind).
    int ButtonConfig::*configNumber;
    TextField ButtonConfig::*configText;
    int ButtonActionSettings::*actionNumber;
    TextField ButtonActionSettings::*actionText;
    // Whether each gesture has the value, and its fields in a gesture's record (null for PressOnly).
    bool everyGesture = false;
    int GestureConfig::*gestureNumber = nullptr;
    TextField GestureConfig::*gestureText = nullptr;
    // Numbers: the whole 32 bits are the value and are checked against the range (the gesture timings);
    // otherwise the low 16 bits are.
    bool wholeNumber = false;
};

namespace schemadetail {

#define SENTREL_FIELD_Number(record, name) &record::name, nullptr
#define SENTREL_FIELD_Text(record, name) nullptr, &record::name
#define SENTREL_ACTION_FIELD_true(kind, name) SENTREL_FIELD_##kind(ButtonActionSettings, name)
#define SENTREL_ACTION_FIELD_false(kind, name) nullptr, nullptr
#define SENTREL_GESTURE_FIELD_Every(kind, name) true, SENTREL_FIELD_##kind(GestureConfig, name)
#define SENTREL_GESTURE_FIELD_PressOnly(kind, name) false, nullptr, nullptr
#define SENTREL_BUTTON_VALUE_ROW(name, kind, minimum, maximum, seedKey, seeding, defaults, saved, inProgramKey,  \
                                 isPath, isKeyCombination, agentReads, gestures)                                \
    SettingInfo{L## #name,                                                                                      \
                seedKey,                                                                                        \
                SettingKind::kind,                                                                              \
                minimum,                                                                                        \
                maximum,                                                                                        \
                isPath,                                                                                         \
                isKeyCombination,                                                                               \
                Seeding::seeding,                                                                               \
                Defaults::defaults,                                                                             \
                saved,                                                                                          \
                inProgramKey,                                                                                   \
                SENTREL_FIELD_##kind(ButtonConfig, name),                                                       \
                SENTREL_ACTION_FIELD_##agentReads(kind, name),                                                  \
                SENTREL_GESTURE_FIELD_##gestures(kind, name)},
inline constexpr SettingInfo kButtonRows[] = {SENTREL_BUTTON_VALUES(SENTREL_BUTTON_VALUE_ROW)};
#undef SENTREL_BUTTON_VALUE_ROW
#undef SENTREL_GESTURE_FIELD_PressOnly
#undef SENTREL_GESTURE_FIELD_Every
#undef SENTREL_ACTION_FIELD_false
#undef SENTREL_ACTION_FIELD_true
#undef SENTREL_FIELD_Text
#undef SENTREL_FIELD_Number

}  // namespace schemadetail

static_assert(sizeof schemadetail::kButtonRows / sizeof schemadetail::kButtonRows[0] == kButtonValueCount,
              "one row per ButtonValue");

namespace schemadetail {

// A held or double gesture's row: the press's, but nobody seeds it (no read writes a marker) and
// restoring the defaults leaves the gesture unset.
constexpr SettingInfo LaterGestureRow(SettingInfo row) {
    row.defaultKey = nullptr;
    row.seeding = Seeding::Never;
    row.defaults = Defaults::Cleared;
    return row;
}

struct GestureRowTable {
    SettingInfo rows[kGestureCount][kButtonValueCount];
};
constexpr GestureRowTable MakeGestureRows() {
    GestureRowTable table{};
    for (int value = 0; value < kButtonValueCount; ++value) {
        table.rows[0][value] = kButtonRows[value];
        table.rows[1][value] = LaterGestureRow(kButtonRows[value]);
        table.rows[2][value] = LaterGestureRow(kButtonRows[value]);
    }
    return table;
}
inline constexpr GestureRowTable kGestureRows = MakeGestureRows();

}  // namespace schemadetail

// The sound switch, on for exactly 1: global, never in a program's key, seeded by the agent's read and
// once by the settings program's load.
inline constexpr SettingInfo kSoundModeRow = {
    kSoundModeValue, textkey::kSoundModeSet, SettingKind::Number, 0, 1, false, false, Seeding::ByAgent,
    Defaults::Kept,  true,           false,   nullptr,             nullptr, &ButtonActionSettings::SoundMode,
    nullptr};

// The gesture timings (Gestures.h): global numbers of milliseconds, compared whole, never seeded (a
// missing one reads as its default), never in a program's key.
inline constexpr SettingInfo kLongPressTimeRow = {
    kLongPressTimeValue, nullptr, SettingKind::Number, kMinGestureTimeMs, kMaxGestureTimeMs, false, false,
    Seeding::Never,      Defaults::Kept, true, false, nullptr, nullptr, nullptr, nullptr, false, nullptr,
    nullptr,             true};
inline constexpr SettingInfo kDoublePressTimeRow = {
    kDoublePressTimeValue, nullptr, SettingKind::Number, kMinGestureTimeMs, kMaxGestureTimeMs, false, false,
    Seeding::Never,        Defaults::Kept, true, false, nullptr, nullptr, nullptr, nullptr, false, nullptr,
    nullptr,               true};

// The brightness settings (BrightnessSettings.h): global numbers, compared whole, never seeded (a missing
// one reads as its default), never in a program's key; Restore Defaults leaves them, as it leaves the
// timings.
inline constexpr SettingInfo kBrightnessScreensRow = {
    kBrightnessScreensValue, nullptr, SettingKind::Number, 0, kMaxBrightnessScreens, false, false,
    Seeding::Never,          Defaults::Kept, true, false, nullptr, nullptr, nullptr, nullptr, false, nullptr,
    nullptr,                 true};
inline constexpr SettingInfo kBrightnessStepRow = {
    kBrightnessStepValue, nullptr, SettingKind::Number, kMinBrightnessStep, kMaxBrightnessStep, false, false,
    Seeding::Never,       Defaults::Kept, true, false, nullptr, nullptr, nullptr, nullptr, false, nullptr,
    nullptr,              true};
inline constexpr SettingInfo kShowBrightnessLevelRow = {
    kShowBrightnessLevelValue, nullptr, SettingKind::Number, 0, 1, false, false,
    Seeding::Never,            Defaults::Kept, true, false, nullptr, nullptr, nullptr, nullptr, false, nullptr,
    nullptr,                   true};

constexpr const SettingInfo& RowOf(ButtonValue value) { return schemadetail::kButtonRows[static_cast<int>(value)]; }
// The row of a gesture's value; only meaningful where GestureHasValue (a gesture that is none gives the
// press's row).
constexpr const SettingInfo& RowOf(Gesture gesture, ButtonValue value) {
    const int index = static_cast<int>(gesture);
    return schemadetail::kGestureRows.rows[IsGesture(index) ? index : 0][static_cast<int>(value)];
}
constexpr bool GestureHasValue(Gesture gesture, ButtonValue value) {
    return gesture == Gesture::Press || RowOf(value).everyGesture;
}

// Calls `visit(value, row)` for each per-button value, in the rows' order: the press's rows (with the
// button's own values, the view style).
template <typename Visit>
void ForEachButtonValue(Visit visit) {
    for (int index = 0; index < kButtonValueCount; ++index) {
        visit(static_cast<ButtonValue>(index), schemadetail::kButtonRows[index]);
    }
}

// Calls `visit(value, row)` for each value of `gesture`, in the rows' order, with that gesture's rows.
template <typename Visit>
void ForEachGestureValue(Gesture gesture, Visit visit) {
    for (int index = 0; index < kButtonValueCount; ++index) {
        const ButtonValue value = static_cast<ButtonValue>(index);
        if (GestureHasValue(gesture, value)) {
            visit(value, RowOf(gesture, value));
        }
    }
}

// A value's field in `config` for `gesture`: null where the record has none of the row's kind (or the
// gesture has no such value).
inline int* NumberFieldOf(ButtonConfig& config, Gesture gesture, const SettingInfo& row) {
    if (row.everyGesture) {
        return row.gestureNumber ? &(GestureOf(config, gesture).*row.gestureNumber) : nullptr;
    }
    return gesture == Gesture::Press && row.configNumber ? &(config.*row.configNumber) : nullptr;
}
inline TextField* TextFieldOf(ButtonConfig& config, Gesture gesture, const SettingInfo& row) {
    if (row.everyGesture) {
        return row.gestureText ? &(GestureOf(config, gesture).*row.gestureText) : nullptr;
    }
    return gesture == Gesture::Press && row.configText ? &(config.*row.configText) : nullptr;
}
inline const int* NumberFieldOf(const ButtonConfig& config, Gesture gesture, const SettingInfo& row) {
    return NumberFieldOf(const_cast<ButtonConfig&>(config), gesture, row);
}
inline const TextField* TextFieldOf(const ButtonConfig& config, Gesture gesture, const SettingInfo& row) {
    return TextFieldOf(const_cast<ButtonConfig&>(config), gesture, row);
}
