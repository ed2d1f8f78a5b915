/*
 * Turns raw registry data into the numbers and texts that the programs act on. QueryStoredBytes
 * fetches a value once into a fixed buffer; the decoders then judge its type and size and read its
 * bytes without going back to the registry. The StoredBytes overloads hand over to those taking
 * type, data and size, so both ways in give the same reading. ReadActionValue joins the two steps
 * for one field of the action settings.
 */
#include "StoredValueDecoder.h"

#include <climits>
#include <cstring>
#include <cwchar>

namespace {

bool IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The agent keeps a number's low 16 bits: a scan code above them would not survive a record anyway.
int LowBits(DWORD value) { return static_cast<int>(value & 0xFFFF); }

}  // namespace

void QueryStoredBytes(HKEY key, const wchar_t* name, StoredBytes& out) {
    out.exists = false;
    out.type = REG_NONE;
    // In and out: the buffer's capacity going in, the value's full size coming back, so it has to
    // be set before the query.
    out.size = kStoredBytes;
    const LONG result = RegQueryValueExW(key, name, nullptr, &out.type, out.data, &out.size);
    if (result == ERROR_MORE_DATA) {
        out.exists = true;  // `size` says how large; the type is known, the bytes are not kept
        return;
    }
    if (result != ERROR_SUCCESS) {
        out.type = REG_NONE;
        out.size = 0;
        return;
    }
    out.exists = true;
}

StoredState DecodeDword(const SettingInfo& row, DWORD value, int& out) {
    if (row.wholeNumber) {
        // Compared as unsigned before narrowing: 0x80000000 counts as a large value, not a
        // negative one, and is stored as INT_MAX.
        const bool inRange = value >= row.minimum && value <= row.maximum;
        out = value > static_cast<DWORD>(INT_MAX) ? INT_MAX : static_cast<int>(value);
        return inRange ? StoredState::Set : StoredState::OutOfRange;
    }
    out = LowBits(value);
    // The range check sees the low bits only: 0x10005 is checked, and read, as 5.
    const DWORD low = static_cast<DWORD>(out);
    return low >= row.minimum && low <= row.maximum ? StoredState::Set : StoredState::OutOfRange;
}

StoredState DecodeNumber(DWORD type, const BYTE* data, DWORD size, int& out) {
    out = kUnsetNumber;
    if (type != REG_DWORD || size != sizeof(DWORD) || !data) {
        return StoredState::Unset;
    }
    DWORD value = 0;
    memcpy(&value, data, sizeof value);
    out = LowBits(value);
    return StoredState::Set;
}

StoredState DecodeNumber(const SettingInfo& row, DWORD type, const BYTE* data, DWORD size, int& out) {
    out = kUnsetNumber;
    if (type != REG_DWORD || size != sizeof(DWORD) || !data) {
        return StoredState::Unset;
    }
    DWORD value = 0;
    memcpy(&value, data, sizeof value);
    return DecodeDword(row, value, out);
}

StoredState DecodeText(DWORD type, const BYTE* data, DWORD size, wchar_t (&out)[kTextChars]) {
    out[0] = L'\0';
    if (!IsTextType(type)) {
        return StoredState::Unset;
    }
    // Has to come before the null check: KeptBytes passes null for an oversized value, which would
    // otherwise read as Unset instead of TooLong.
    if (size > kStoredBytes) {
        return StoredState::TooLong;
    }
    if (!data && size > 0) {
        return StoredState::Unset;
    }
    size_t length = 0;
    const size_t chars = size / sizeof(wchar_t);
    // Byte by byte: the data of a value need not be aligned for wchar_t.
    while (length < chars) {
        const wchar_t c = static_cast<wchar_t>(data[2 * length] | (data[2 * length + 1] << 8));
        if (c == L'\0') {
            break;
        }
        out[length++] = c;
        // Checked after each character, so that on leaving the loop `length` is below kTextChars
        // and the terminator has room.
        if (!FitsRecord(length)) {
            out[0] = L'\0';
            return StoredState::TooLong;
        }
    }
    out[length] = L'\0';
    return StoredState::Set;
}

namespace {

const BYTE* KeptBytes(const StoredBytes& stored) { return stored.size <= kStoredBytes ? stored.data : nullptr; }

}  // namespace

StoredState DecodeNumber(const StoredBytes& stored, int& out) {
    return DecodeNumber(stored.exists ? stored.type : REG_NONE, KeptBytes(stored), stored.size, out);
}

StoredState DecodeNumber(const SettingInfo& row, const StoredBytes& stored, int& out) {
    return DecodeNumber(row, stored.exists ? stored.type : REG_NONE, KeptBytes(stored), stored.size, out);
}

StoredState DecodeText(const StoredBytes& stored, wchar_t (&out)[kTextChars]) {
    return DecodeText(stored.exists ? stored.type : REG_NONE, KeptBytes(stored), stored.size, out);
}

bool ReadActionValue(HKEY key, const wchar_t* name, const SettingInfo& row, ButtonActionSettings& out, bool marked) {
    StoredBytes stored;
    QueryStoredBytes(key, name, stored);
    const bool seeded = marked && row.seeding != Seeding::Never;
    if (row.actionNumber) {
        int& field = out.*row.actionNumber;
        // Decoded without the row, so a number outside its range still reaches the field.
        DecodeNumber(stored, field);
        return seeded && field == kUnsetNumber;
    }
    if (!row.actionText) {
        return false;
    }
    TextField& field = out.*row.actionText;
    // Only an Unset text takes the marker; one that is too long stays empty.
    if (DecodeText(stored, field) == StoredState::Unset && seeded) {
        wcscpy(field, kUnsetText);
    }
    return seeded && wcscmp(field, kUnsetText) == 0;
}
