#pragma once

#include <windows.h>

#include "ButtonSchema.h"

// What a stored registry value means: one reading for every program, the agent's, since what acts
// decides. The store's reads, the agent's read at an action, the programs' own keys, the export and the
// import's checks all decode through here.
//
//   numbers: a REG_DWORD of exactly 4 bytes; its low 16 bits are the value, checked against the row's
//            range (a row of a whole number, the gesture timings: all 32 bits). Anything else (another
//            type, 2 or 8 bytes) is unset.
//   texts:   REG_SZ, REG_EXPAND_SZ (not expanded) and REG_MULTI_SZ (its first string), up to the first
//            terminator; a value without one ends with its bytes (an odd last byte is dropped). A text of
//            kTextChars characters or more, or a value of more than kStoredBytes, is too long: it reads
//            as empty, since a path cut short could name another program. Any other type is unset.

// The bytes that can hold a record's text with its terminator: a longer value is never read.
inline constexpr DWORD kStoredBytes = kTextChars * sizeof(wchar_t);

// Whether a text of `length` characters fits a record with its terminator; a longer one is TooLong.
constexpr bool FitsRecord(size_t length) { return length < static_cast<size_t>(kTextChars); }

enum class StoredState {
    Set,         // of the row's type and in its range
    OutOfRange,  // a number outside the row's range; its low 16 bits are read all the same
    TooLong,     // a text too long for a record: read as empty
    Unset,       // missing, or of another type or size
};

// One value as a single query gives it, in a fixed buffer: nothing is allocated, whatever it holds.
struct StoredBytes {
    bool exists = false;
    DWORD type = REG_NONE;
    DWORD size = 0;  // the whole value's; above kStoredBytes none of its bytes are kept
    BYTE data[kStoredBytes];
};
void QueryStoredBytes(HKEY key, const wchar_t* name, StoredBytes& out);

// `data` holds `size` bytes; with more than kStoredBytes it is not looked at (it may be null).
// Numbers: `out` gets the low 16 bits (a whole-number row's: the value, at most INT_MAX), kUnsetNumber
// when Unset. Without a row: Set or Unset only.
StoredState DecodeNumber(DWORD type, const BYTE* data, DWORD size, int& out);
StoredState DecodeNumber(const SettingInfo& row, DWORD type, const BYTE* data, DWORD size, int& out);
// Text rows: `out` gets the text when Set, else it is empty.
StoredState DecodeText(DWORD type, const BYTE* data, DWORD size, wchar_t (&out)[kTextChars]);
// A REG_DWORD's number alone (from a file or a record): Set or OutOfRange, `out` its low 16 bits.
StoredState DecodeDword(const SettingInfo& row, DWORD value, int& out);

StoredState DecodeNumber(const StoredBytes& stored, int& out);
StoredState DecodeNumber(const SettingInfo& row, const StoredBytes& stored, int& out);
StoredState DecodeText(const StoredBytes& stored, wchar_t (&out)[kTextChars]);

// Reads `name` of the open `key` into the row's field of `out` as the agent acts on it: a number as
// DecodeNumber gives it (out of range too), a text too long as empty. `marked`: a text that is missing or
// of another type reads as the unset marker (the settings key, which seeding completes); without it such
// a text is empty (a program's own key). True when the field holds an unset marker of a seeded value.
bool ReadActionValue(HKEY key, const wchar_t* name, const SettingInfo& row, ButtonActionSettings& out, bool marked);
