// The one reading of a stored value (StoredValueDecoder.h), for every row of the schema and every shape a
// value can take, from the bytes alone and through a real registry key.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ButtonRules.h"
#include "StoredEncodings.h"
#include "StoredValueDecoder.h"
#include "TestSupport.h"

using testsupport::TestRegistryKey;

namespace {

using storedencodings::Encoding;

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// What the decoder gives for `encoding` in `row`, as a text to compare: state, then the value.
std::string Decoded(const SettingInfo& row, DWORD type, const BYTE* data, DWORD size) {
    if (row.kind == SettingKind::Number) {
        int number = -1;
        const StoredState state = DecodeNumber(row, type, data, size, number);
        return std::to_string(static_cast<int>(state)) + ":" + std::to_string(number);
    }
    wchar_t text[kTextChars];
    wmemset(text, L'?', kTextChars);
    const StoredState state = DecodeText(type, data, size, text);
    return std::to_string(static_cast<int>(state)) + ":" + Narrow(text);
}

std::string Decoded(const SettingInfo& row, const StoredBytes& stored) {
    int number = -1;
    wchar_t text[kTextChars];
    const StoredState state = row.kind == SettingKind::Number ? DecodeNumber(row, stored, number) : DecodeText(stored, text);
    return std::to_string(static_cast<int>(state)) + ":" +
           (row.kind == SettingKind::Number ? std::to_string(number) : Narrow(text));
}

std::string Expected(const SettingInfo& row, const Encoding& encoding) {
    return std::to_string(static_cast<int>(encoding.state)) + ":" +
           (row.kind == SettingKind::Number ? std::to_string(encoding.number) : Narrow(encoding.text));
}

TEST(StoredValueDecoder, ReadsEveryShapeOfEveryRowAsTheAgentActsOnIt) {
    for (const storedencodings::NamedRow& named : storedencodings::EveryRow()) {
        SCOPED_TRACE(Narrow(named.name));
        for (const Encoding& encoding : storedencodings::EncodingsFor(*named.row)) {
            SCOPED_TRACE(encoding.what);
            const DWORD type = encoding.exists ? encoding.type : REG_NONE;
            EXPECT_EQ(Decoded(*named.row, type, encoding.bytes.data(), static_cast<DWORD>(encoding.bytes.size())),
                      Expected(*named.row, encoding));

            // The same through one query of a real key, which keeps no more than a record's bytes.
            TestRegistryKey key;
            key.SetDword(L"Unrelated", 7);  // the key exists also when the value does not
            ASSERT_TRUE(storedencodings::StoreEncoding(key.SubKey(), named.name.c_str(), encoding));
            HKEY handle = nullptr;
            ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.SubKey().c_str(), 0, KEY_QUERY_VALUE, &handle),
                      ERROR_SUCCESS);
            StoredBytes stored;
            QueryStoredBytes(handle, named.name.c_str(), stored);
            RegCloseKey(handle);
            EXPECT_EQ(stored.exists, encoding.exists);
            EXPECT_EQ(stored.size, static_cast<DWORD>(encoding.bytes.size()));
            EXPECT_EQ(Decoded(*named.row, stored), Expected(*named.row, encoding));
        }
    }
}

// A file's or a record's number: the low 16 bits, the range checked on them.
TEST(StoredValueDecoder, ANumberAloneKeepsItsLowBitsAndIsCheckedOnThem) {
    const SettingInfo& enable = RowOf(ButtonValue::EnableButton);
    const SettingInfo& scanCode = RowOf(ButtonValue::ScanCode);
    const struct {
        const SettingInfo* row;
        DWORD value;
        StoredState state;
        int number;
    } cases[] = {
        {&enable, 1, StoredState::Set, 1},
        {&enable, 0x10001, StoredState::Set, 1},
        {&enable, 2, StoredState::OutOfRange, 2},
        {&enable, static_cast<DWORD>(-1), StoredState::OutOfRange, 0xFFFF},
        {&scanCode, 0x10041, StoredState::Set, 0x41},
        {&scanCode, static_cast<DWORD>(-1), StoredState::Set, 0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        int number = -1;
        EXPECT_EQ(DecodeDword(*c.row, c.value, number), c.state);
        EXPECT_EQ(number, c.number);
    }
}

// The three answers to "is the button on?", the sound's, and the stored numbers of the enums.
TEST(ButtonRules, EachAnswerOfIsTheButtonOn) {
    const struct {
        int enableButton;
        bool agentActs;
        bool shownAsOn;
        int ownEnable;
    } cases[] = {
        {0, false, false, 0}, {1, true, true, 1}, {2, true, false, 1}, {kUnsetNumber, true, false, 1}, {-1, true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enableButton);
        EXPECT_EQ(AgentActsOn(c.enableButton), c.agentActs);
        EXPECT_EQ(ShownAsOn(c.enableButton), c.shownAsOn);
        EXPECT_EQ(OwnEnableButton(c.enableButton), c.ownEnable);
    }
    for (int sound : {0, 2, kUnsetNumber, -1}) {
        EXPECT_FALSE(SoundIsOn(sound)) << sound;
    }
    EXPECT_TRUE(SoundIsOn(1));
    EXPECT_TRUE(ProgramKeyOwnsButton(true));
    EXPECT_FALSE(ProgramKeyOwnsButton(false));
    EXPECT_TRUE(IsAction(0, ActionKind::StartProgram));
    EXPECT_TRUE(IsAction(1, ActionKind::KeyboardEvent));
    EXPECT_FALSE(IsAction(2, ActionKind::KeyboardEvent));
    EXPECT_TRUE(IsViewStyle(2, ViewStyle::Tree));
    EXPECT_FALSE(IsViewStyle(1, ViewStyle::Icons));
}

}  // namespace
