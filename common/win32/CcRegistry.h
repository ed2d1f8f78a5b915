#pragma once

#include <windows.h>

#include <vector>

#include "CcString.h"

// One open registry key. Reads never fail towards the caller: a value that cannot be read yields a
// fixed substitute (255, "Err" or an empty text), and QueryDword/QueryString also store that substitute
// under the value's name, so that a value once found missing afterwards exists as an "unset" marker.
//
// An object belongs to the thread that made it and usually lives on the stack for one short sequence:
// open, a few value operations, close (the destructor closes too).
class CcRegistry {
public:
    static constexpr DWORD kDwordSubstitute = 255;
    static constexpr const wchar_t* kStringSubstitute = L"Err";

    CcRegistry() = default;
    CcRegistry(const CcRegistry&) = delete;
    CcRegistry& operator=(const CcRegistry&) = delete;
    virtual ~CcRegistry();

    // Opens or creates a sub-key of HKEY_CURRENT_USER. Readers pass KEY_ALL_ACCESS (a read may store
    // a marker), writers KEY_WRITE. 1 on success, 0 on failure (the key then stays closed).
    int Create(const wchar_t* subKey, REGSAM access);
    // Opens an existing sub-key of HKEY_CURRENT_USER with `access`, creating nothing. 1 on success, 0 on
    // failure; `missing` (when given) then says whether the key is not there, as opposed to refused or
    // unreadable.
    int Open(const wchar_t* subKey, REGSAM access, bool* missing = nullptr);
    // Opens an existing sub-key of HKEY_LOCAL_MACHINE for reading. 1 on success, 0 on failure.
    int OpenReadOnly(const wchar_t* subKey);
    // 1 when there was no key or it closed cleanly, else 0.
    int Close();

    bool IsOpen() const { return m_key != nullptr; }
    REGSAM GetAccess() const { return m_access; }

    DWORD QueryDword(const wchar_t* name);
    CcString QueryString(const wchar_t* name);
    CcString QueryStringOrEmpty(const wchar_t* name);

    // Reads that store nothing, into fixed buffers: nothing is allocated, whatever size the stored value
    // has. Missing: the value is missing or cannot be queried. WrongType: it holds another type (a
    // number: anything but a 4-byte REG_DWORD; a text: anything but REG_SZ, REG_EXPAND_SZ and
    // REG_MULTI_SZ). TooLong: a text of `capacity` characters or more, terminator excluded (`capacity`
    // counts the terminator, at most kPeekChars).
    enum class ValueRead { Found, Missing, WrongType, TooLong };
    static constexpr int kPeekChars = 1024;
    ValueRead PeekDword(const wchar_t* name, DWORD& out) const;
    // `out` gets the text (a REG_MULTI_SZ's first string, a REG_EXPAND_SZ unexpanded) when Found and
    // is empty otherwise.
    ValueRead PeekString(const wchar_t* name, wchar_t* out, int capacity) const;

    // A value whole, of any type, as stored: Found with `type` and `data`; Missing; TooLarge when it
    // holds more than `maxBytes` (nothing of it is read); Failed when it cannot be read. `data` is empty
    // unless Found.
    enum class RawRead { Found, Missing, TooLarge, Failed };
    RawRead ReadRaw(const wchar_t* name, DWORD maxBytes, DWORD& type, std::vector<BYTE>& data) const;
    // Deletes a value; 1 also when there was none.
    int DeleteValue(const wchar_t* name);

    int SetString(const wchar_t* name, const wchar_t* text);
    int SetDword(const wchar_t* name, DWORD value);
    // Any type, the bytes as given (the settings import puts back what it replaced this way).
    int SetRaw(const wchar_t* name, DWORD type, const BYTE* data, DWORD bytes);

private:
    enum class StringRead { Found, NotAString, Failed };
    StringRead ReadString(const wchar_t* name, CcString& text) const;

    HKEY m_key = nullptr;
    REGSAM m_access = KEY_ALL_ACCESS;
};
