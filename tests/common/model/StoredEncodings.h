#pragma once

// The one table of the shapes a stored value can take (wrong type, short, long, no terminator, out of
// range...) and what the agent makes of each, for a row of the schema. The decoder's tests check the
// table against the decoder; the agreement test checks that the store, the agent's read, the programs'
// own keys, the export and the import all see each shape as the table says.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "ButtonSchema.h"
#include "StoredValueDecoder.h"

namespace storedencodings {

struct Encoding {
    const char* what;
    bool exists;
    DWORD type;
    std::vector<BYTE> bytes;
    StoredState state;  // what the agent makes of it
    int number;         // numbers: the low 16 bits acted on (kUnsetNumber when Unset)
    std::wstring text;  // texts: the text acted on when Set
    // Whether a registry script carries it exactly as stored (dword: or hex(1):).
    bool inFile;
};

inline std::vector<BYTE> BytesOf(const void* data, size_t size) {
    const BYTE* begin = static_cast<const BYTE*>(data);
    return std::vector<BYTE>(begin, begin + size);
}

inline std::vector<BYTE> DwordBytes(DWORD value) { return BytesOf(&value, sizeof value); }

// The text's UTF-16 LE bytes, with its terminator unless told otherwise.
inline std::vector<BYTE> TextBytes(const std::wstring& text, bool terminated = true) {
    return BytesOf(text.c_str(), (text.size() + (terminated ? 1 : 0)) * sizeof(wchar_t));
}

// A text the row takes as it is: a key combination for the combination's row, else a path.
inline std::wstring GoodText(const SettingInfo& row) { return row.isKeyCombination ? L"Ctrl+C" : L"C:\\Tools\\a.exe"; }

inline std::vector<Encoding> NumberEncodings(const SettingInfo& row) {
    const int lowest = static_cast<int>(row.minimum);
    const int highest = static_cast<int>(row.maximum);
    const bool takesAllBits = row.maximum == 0xFFFF;
    // A row of a whole number (the gesture timings) compares all 32 bits: high bits put it out of range,
    // and a number above INT_MAX reads as INT_MAX.
    const bool whole = row.wholeNumber;
    const auto wholeRead = [](DWORD value) { return value > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(value); };
    const DWORD overHighest = 0x10000u | row.maximum;
    const DWORD overLowest = 0xABCD0000u | row.minimum;
    std::vector<Encoding> encodings = {
        {"the range's lowest", true, REG_DWORD, DwordBytes(row.minimum), StoredState::Set, lowest, L"", true},
        {"the range's highest", true, REG_DWORD, DwordBytes(row.maximum), StoredState::Set, highest, L"", true},
        {"high bits over the highest", true, REG_DWORD, DwordBytes(overHighest),
         whole ? StoredState::OutOfRange : StoredState::Set, whole ? wholeRead(overHighest) : highest, L"", true},
        {"high bits over the lowest", true, REG_DWORD, DwordBytes(overLowest),
         whole ? StoredState::OutOfRange : StoredState::Set, whole ? wholeRead(overLowest) : lowest, L"", true},
        {"every bit", true, REG_DWORD, DwordBytes(0xFFFFFFFFu),
         takesAllBits && !whole ? StoredState::Set : StoredState::OutOfRange, whole ? wholeRead(0xFFFFFFFFu) : 0xFFFF,
         L"", true},
        {"two bytes", true, REG_DWORD, {1, 0}, StoredState::Unset, kUnsetNumber, L"", false},
        {"eight bytes", true, REG_DWORD, {1, 0, 0, 0, 0, 0, 0, 0}, StoredState::Unset, kUnsetNumber, L"", false},
        {"a qword", true, REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, StoredState::Unset, kUnsetNumber, L"", false},
        {"big-endian", true, REG_DWORD_BIG_ENDIAN, {0, 0, 0, 1}, StoredState::Unset, kUnsetNumber, L"", false},
        {"a text of four bytes", true, REG_SZ, TextBytes(L"1"), StoredState::Unset, kUnsetNumber, L"", false},
        {"a longer text", true, REG_SZ, TextBytes(L"10"), StoredState::Unset, kUnsetNumber, L"", false},
        {"four bytes of binary", true, REG_BINARY, {1, 0, 0, 0}, StoredState::Unset, kUnsetNumber, L"", false},
        {"a megabyte of binary", true, REG_BINARY, std::vector<BYTE>(1 << 20, 1), StoredState::Unset, kUnsetNumber,
         L"", false},
        {"missing", false, REG_NONE, {}, StoredState::Unset, kUnsetNumber, L"", false},
    };
    if (!takesAllBits) {
        encodings.push_back({"just above the range", true, REG_DWORD, DwordBytes(row.maximum + 1),
                             StoredState::OutOfRange, highest + 1, L"", true});
    }
    if (row.minimum > 0) {
        encodings.push_back({"just below the range", true, REG_DWORD, DwordBytes(row.minimum - 1),
                             StoredState::OutOfRange, lowest - 1, L"", true});
        encodings.push_back({"zero", true, REG_DWORD, DwordBytes(0), StoredState::OutOfRange, 0, L"", true});
    }
    return encodings;
}

inline std::vector<Encoding> TextEncodings(const SettingInfo& row) {
    const std::wstring good = GoodText(row);
    std::vector<BYTE> odd = TextBytes(good, false);
    odd.push_back('x');
    std::vector<BYTE> multi = TextBytes(good);
    const std::vector<BYTE> second = TextBytes(L"second");
    multi.insert(multi.end(), second.begin(), second.end());
    multi.push_back(0);
    multi.push_back(0);
    // A short first string in a value larger than any record's text.
    std::vector<BYTE> largeMulti = TextBytes(good);
    while (largeMulti.size() <= kStoredBytes) {
        largeMulti.insert(largeMulti.end(), second.begin(), second.end());
    }
    largeMulti.push_back(0);
    largeMulti.push_back(0);
    const std::wstring fits(kTextChars - 1, L'p');
    const std::wstring tooLong(kTextChars, L'p');
    const int none = kUnsetNumber;
    return {
        {"a text and its terminator", true, REG_SZ, TextBytes(good), StoredState::Set, none, good, true},
        {"no terminator", true, REG_SZ, TextBytes(good, false), StoredState::Set, none, good, true},
        {"an odd last byte", true, REG_SZ, odd, StoredState::Set, none, good, false},
        {"an expandable text, unexpanded", true, REG_EXPAND_SZ, TextBytes(good), StoredState::Set, none, good, false},
        {"a multi-string's first", true, REG_MULTI_SZ, multi, StoredState::Set, none, good, false},
        {"a multi-string larger than a record", true, REG_MULTI_SZ, largeMulti, StoredState::TooLong, none, L"",
         false},
        {"empty", true, REG_SZ, TextBytes(L""), StoredState::Set, none, L"", true},
        {"no bytes", true, REG_SZ, {}, StoredState::Set, none, L"", true},
        {"the longest that fits", true, REG_SZ, TextBytes(fits), StoredState::Set, none, fits, true},
        {"the longest that fits, no terminator", true, REG_SZ, TextBytes(fits, false), StoredState::Set, none, fits,
         true},
        {"one character too long", true, REG_SZ, TextBytes(tooLong), StoredState::TooLong, none, L"", true},
        {"too long, no terminator", true, REG_SZ, TextBytes(tooLong, false), StoredState::TooLong, none, L"", true},
        {"four megabytes", true, REG_SZ, TextBytes(std::wstring(2 << 20, L'h')), StoredState::TooLong, none, L"",
         false},
        {"a number", true, REG_DWORD, DwordBytes(5), StoredState::Unset, none, L"", false},
        {"binary", true, REG_BINARY, TextBytes(good), StoredState::Unset, none, L"", false},
        {"missing", false, REG_NONE, {}, StoredState::Unset, none, L"", false},
    };
}

inline std::vector<Encoding> EncodingsFor(const SettingInfo& row) {
    return row.kind == SettingKind::Number ? NumberEncodings(row) : TextEncodings(row);
}

// Stores the encoding as `name` in the key below HKEY_CURRENT_USER (made when missing); nothing when it
// is a missing value. The bytes are followed in memory by characters that are not NUL: the system counts
// a terminator that follows a text's bytes as the text's own (NT does, and Wine with it), which would
// end an unterminated text.
inline bool StoreEncoding(const std::wstring& subKey, const wchar_t* name, const Encoding& encoding) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    bool stored = true;
    if (encoding.exists) {
        std::vector<BYTE> padded = encoding.bytes;
        padded.insert(padded.end(), {'x', 'x', 'x', 'x'});
        stored = RegSetValueExW(key, name, 0, encoding.type, padded.data(), static_cast<DWORD>(encoding.bytes.size())) ==
                 ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return stored;
}

// Every row of the schema with the name it has for button 2: the press's, then the held and double
// gestures' (every row of theirs), then the global ones (the sound switch, the timings).
struct NamedRow {
    const SettingInfo* row;
    std::wstring name;
    int index;  // ButtonValue; -1 for a global value
    Gesture gesture = Gesture::Press;
};
inline std::vector<NamedRow> EveryRow() {
    std::vector<NamedRow> rows;
    for (Gesture gesture : kGestures) {
        ForEachGestureValue(gesture, [&](ButtonValue value, const SettingInfo& row) {
            rows.push_back({&row, std::wstring(L"Btn2") + GestureNamePart(gesture) + row.suffix, static_cast<int>(value),
                            gesture});
        });
    }
    rows.push_back({&kSoundModeRow, kSoundModeValue, -1});
    rows.push_back({&kLongPressTimeRow, kLongPressTimeValue, -1});
    rows.push_back({&kDoublePressTimeRow, kDoublePressTimeValue, -1});
    rows.push_back({&kBrightnessScreensRow, kBrightnessScreensValue, -1});
    rows.push_back({&kBrightnessStepRow, kBrightnessStepValue, -1});
    rows.push_back({&kShowBrightnessLevelRow, kShowBrightnessLevelValue, -1});
    return rows;
}

}  // namespace storedencodings
