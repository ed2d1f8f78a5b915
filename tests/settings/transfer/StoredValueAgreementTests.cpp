// One reading of a stored value everywhere: for every row of the schema (every gesture's, and the
// timings and the brightness settings) and every shape of the one table (StoredEncodings.h), the agent's read, a program's own key,
// the store's single reads, the export and the import see the value as the agent acts on it. A value the agent would act on otherwise than an
// export says (a number's high bits, a text longer than a record) shows here.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "../../common/model/StoredEncodings.h"
#include "ButtonStore.h"
#include "KeyCombination.h"
#include "ProgramSettings.h"
#include "SettingsTransfer.h"
#include "TestSupport.h"

using storedencodings::Encoding;
using testsupport::Format;
using testsupport::TestRegistryKey;
using transfer::Result;

namespace {

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Whether the import takes the text into the row (beside its length): a path without hidden characters,
// empty or a valid key combination.
bool TakenByImport(const SettingInfo& row, const std::wstring& text) {
    if (row.isPath && transfer::HasHiddenCharacter(text)) {
        return false;
    }
    return !row.isKeyCombination || text.empty() || keys::ParseKeyCombination(text.c_str(), nullptr);
}

// The value a read put in the row's field of `settings`, as a text.
std::wstring FieldOf(const SettingInfo& row, const ButtonActionSettings& settings) {
    return row.actionNumber ? std::to_wstring(settings.*row.actionNumber) : std::wstring(settings.*row.actionText);
}

std::wstring ValueOf(const SettingInfo& row, const transfer::Values& values, int index) {
    return row.kind == SettingKind::Number ? std::to_wstring(values.number[index]) : values.text[index];
}

// What the agent acts on: `keyOwn` for the settings key (a missing text is its marker unless the row is
// never seeded), else a program's key (a missing text is empty).
std::wstring ActedOn(const SettingInfo& row, const Encoding& encoding, bool settingsKey) {
    if (row.kind == SettingKind::Number) {
        return std::to_wstring(encoding.number);
    }
    switch (encoding.state) {
    case StoredState::Set: return encoding.text;
    case StoredState::Unset: return settingsKey && row.seeding != Seeding::Never ? kUnsetText : L"";
    default: return L"";
    }
}

// The registry script's line of the encoding, as the registry editor would write those bytes.
std::wstring FileLine(const std::wstring& name, const Encoding& encoding) {
    std::wstring line = L"\"" + name + L"\"=";
    if (encoding.type == REG_DWORD) {
        DWORD value = 0;
        memcpy(&value, encoding.bytes.data(), sizeof value);
        return line + Format(L"dword:%08x", static_cast<unsigned>(value)) + L"\r\n";
    }
    line += L"hex(1):";
    for (size_t i = 0; i < encoding.bytes.size(); ++i) {
        line += (i ? L"," : L"") + Format(L"%02x", static_cast<unsigned>(encoding.bytes[i]));
    }
    return line + L"\r\n";
}

std::vector<BYTE> Utf16File(const std::wstring& lines) {
    const std::wstring text = std::wstring(transfer::kHeader) + L"\r\n\r\n[" + transfer::kHiveName + L"\\" +
                              kButtonSettingsKey + L"]\r\n" + lines;
    std::vector<BYTE> bytes = {0xFF, 0xFE};
    for (wchar_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    return bytes;
}

class StoredValueAgreement : public testing::Test {
protected:
    StoredValueAgreement() { testsupport::WriteUtf16File(m_settingsPath, L"[NVWSGUI]\r\nSoundModeSet=1\r\n"); }
    testsupport::TempDir m_folder;
    std::wstring m_settingsPath = m_folder.File(L"ShortcutButton.ini");
    CTextMgr m_texts{m_settingsPath.c_str()};
};

TEST_F(StoredValueAgreement, TheStoreTheAgentTheProgramsKeysTheExportAndTheImportReadEveryShapeAlike) {
    const std::wstring program = L"a.exe";
    for (const storedencodings::NamedRow& named : storedencodings::EveryRow()) {
        const SettingInfo& row = *named.row;
        SCOPED_TRACE(Narrow(named.name));
        const int index = transfer::FindValue(named.name.c_str(), named.name.size());
        ASSERT_GE(index, 0) << "a known value";
        const bool isEnableButton = named.index == static_cast<int>(ButtonValue::EnableButton);
        const std::wstring gestureEnable = std::wstring(L"Btn2") + GestureNamePart(named.gesture) + L"EnableButton";
        for (const Encoding& encoding : storedencodings::EncodingsFor(row)) {
            SCOPED_TRACE(encoding.what);
            TestRegistryKey settings;
            TestRegistryKey parent;
            const std::wstring programsKey = parent.SubKey() + L"\\Programs";
            const std::wstring programKey = programsKey + L"\\" + program;
            settings.SetDword(L"Unrelated", 7);
            testsupport::SetKeyDword(programKey, L"Unrelated", 7);
            ASSERT_TRUE(storedencodings::StoreEncoding(settings.SubKey(), named.name.c_str(), encoding));
            if (row.inProgramKey) {
                ASSERT_TRUE(storedencodings::StoreEncoding(programKey, named.name.c_str(), encoding));
                if (!isEnableButton) {
                    testsupport::SetKeyDword(programKey, gestureEnable.c_str(), 1);  // the gesture is the key's own
                }
            }
            CButtonStore store(m_texts, settings.SubKey().c_str());
            const bool taken = encoding.state == StoredState::Set && TakenByImport(row, encoding.text);

            // The agent's read of a settings key: the encoding's value as the table says; for a held or
            // double gesture its unseeded read, for a timing the time it waits (its default unless Set).
            const auto expectAgentActsOnIt = [&](CButtonStore& in) {
                if ((row.actionNumber || row.actionText) && named.gesture == Gesture::Press) {
                    ButtonActionSettings acted;
                    ASSERT_NE(in.ReadButtonAction(2, acted), CButtonStore::ActionRead::KeyNotOpened);
                    EXPECT_EQ(FieldOf(row, acted), ActedOn(row, encoding, true));
                } else if (row.actionNumber || row.actionText) {
                    ButtonActionSettings acted;
                    ASSERT_TRUE(in.LoadGestureAction(2, named.gesture, acted));
                    EXPECT_EQ(FieldOf(row, acted), ActedOn(row, encoding, true));
                } else if (&row == &kLongPressTimeRow || &row == &kDoublePressTimeRow) {
                    const GestureTimings timings = in.LoadGestureTimings();
                    const bool isLong = &row == &kLongPressTimeRow;
                    const DWORD waited = isLong ? timings.longPressMs : timings.doublePressMs;
                    const DWORD fallback = isLong ? kDefaultLongPressMs : kDefaultDoublePressMs;
                    EXPECT_EQ(waited, encoding.state == StoredState::Set ? static_cast<DWORD>(encoding.number) : fallback);
                } else if (&row == &kBrightnessScreensRow || &row == &kBrightnessStepRow ||
                           &row == &kShowBrightnessLevelRow) {
                    // What GlowAdjust and the settings program read: the value when Set, else its default.
                    HKEY key = nullptr;
                    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, settings.SubKey().c_str(), 0, KEY_QUERY_VALUE, &key),
                              ERROR_SUCCESS);
                    const BrightnessSettings read = ReadBrightnessSettings(key);
                    RegCloseKey(key);
                    const BrightnessSettings defaults;
                    const bool set = encoding.state == StoredState::Set;
                    const DWORD number = static_cast<DWORD>(encoding.number);
                    if (&row == &kBrightnessScreensRow) {
                        EXPECT_EQ(static_cast<DWORD>(read.screens), set ? number : static_cast<DWORD>(defaults.screens));
                    } else if (&row == &kBrightnessStepRow) {
                        EXPECT_EQ(read.stepPercent, set ? number : defaults.stepPercent);
                    } else {
                        EXPECT_EQ(read.showLevel, set ? number == 1 : defaults.showLevel);
                    }
                }
            };
            // Of the settings key, and of a program's own key.
            expectAgentActsOnIt(store);
            if (row.inProgramKey) {
                ButtonActionSettings own;
                const bool owns = ReadProgramGestureAction(programsKey.c_str(), program.c_str(), 2, named.gesture, own);
                if (isEnableButton) {
                    EXPECT_EQ(owns, encoding.state != StoredState::Unset) << "own when stored as a number";
                    if (owns) {
                        EXPECT_EQ(own.EnableButton, encoding.number == 0 ? 0 : 1);
                    }
                } else {
                    ASSERT_TRUE(owns);
                    EXPECT_EQ(FieldOf(row, own), ActedOn(row, encoding, false));
                }
            }

            // The export takes what the agent acts on, when the import would take it back.
            transfer::Snapshot exported;
            ASSERT_EQ(transfer::FromStore(store, exported, programsKey.c_str()), Result::Done);
            EXPECT_EQ(exported.present[index], taken);
            if (exported.present[index]) {
                EXPECT_EQ(ValueOf(row, exported, index), ActedOn(row, encoding, true));
            }
            ASSERT_EQ(exported.programs.size(), 1u);
            const transfer::Values& exportedOwn = exported.programs[0].values;
            EXPECT_EQ(exportedOwn.present[index], row.inProgramKey && taken);
            if (exportedOwn.present[index]) {
                EXPECT_EQ(ValueOf(row, exportedOwn, index), ActedOn(row, encoding, false));
            }

            // What the export wrote comes back through a file and an import as the same value acted on.
            if (exported.present[index]) {
                const std::vector<BYTE> file = transfer::Serialize(exported);
                transfer::Snapshot read;
                ASSERT_EQ(transfer::Parse(file.data(), file.size(), read), Result::Done);
                TestRegistryKey target;
                TestRegistryKey targetParent;
                const std::wstring targetPrograms = targetParent.SubKey() + L"\\Programs";
                CButtonStore targetStore(m_texts, target.SubKey().c_str());
                ASSERT_EQ(transfer::WriteToStore(targetStore, read, nullptr, targetPrograms.c_str()), Result::Done);
                transfer::Snapshot again;
                ASSERT_EQ(transfer::FromStore(targetStore, again, targetPrograms.c_str()), Result::Done);
                EXPECT_EQ(ValueOf(row, again, index), ActedOn(row, encoding, true));
                expectAgentActsOnIt(targetStore);
            }

            // A file that holds these very bytes: taken as the agent reads them, or refused.
            if (encoding.inFile) {
                const std::vector<BYTE> file = Utf16File(FileLine(named.name, encoding));
                transfer::Snapshot read;
                const Result parsed = transfer::Parse(file.data(), file.size(), read);
                if (taken) {
                    ASSERT_EQ(parsed, Result::Done);
                    EXPECT_EQ(ValueOf(row, read, index), ActedOn(row, encoding, true));
                    TestRegistryKey target;
                    CButtonStore targetStore(m_texts, target.SubKey().c_str());
                    ASSERT_EQ(transfer::WriteToStore(targetStore, read), Result::Done);
                    expectAgentActsOnIt(targetStore);
                } else {
                    EXPECT_NE(parsed, Result::Done);
                    EXPECT_EQ(read.Count(), 0);
                }
            }

            // Last, the store's single reads, which mark what they find missing.
            if (row.seeding != Seeding::Never) {
                if (row.kind == SettingKind::Number) {
                    int number = -1;
                    ASSERT_TRUE(store.ReadButtonDword(named.name.c_str(), number));
                    EXPECT_EQ(std::to_wstring(number), ActedOn(row, encoding, true));
                } else {
                    wchar_t text[kTextChars] = L"sentinel";
                    ASSERT_TRUE(store.ReadButtonString(named.name.c_str(), text));
                    EXPECT_EQ(std::wstring(text), ActedOn(row, encoding, true));
                }
            }
        }
    }
}

}  // namespace
