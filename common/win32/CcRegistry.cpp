#include "CcRegistry.h"

#include <cwchar>

CcRegistry::~CcRegistry() { Close(); }

int CcRegistry::Create(const wchar_t* subKey, REGSAM access) {
    Close();
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subKey, 0, const_cast<wchar_t*>(L""), REG_OPTION_NON_VOLATILE, access,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return 0;
    }
    m_key = key;
    return 1;
}

int CcRegistry::Open(const wchar_t* subKey, REGSAM access, bool* missing) {
    Close();
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, access, &key);
    if (missing) {
        *missing = opened == ERROR_FILE_NOT_FOUND;
    }
    if (opened != ERROR_SUCCESS) {
        return 0;
    }
    m_key = key;
    m_access = access;
    return 1;
}

int CcRegistry::OpenReadOnly(const wchar_t* subKey) {
    Close();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return 0;
    }
    m_key = key;
    m_access = KEY_READ;
    return 1;
}

int CcRegistry::Close() {
    int result = 1;
    if (m_key) {
        result = RegCloseKey(m_key) == ERROR_SUCCESS ? 1 : 0;
        m_key = nullptr;
    }
    m_access = KEY_ALL_ACCESS;
    return result;
}

DWORD CcRegistry::QueryDword(const wchar_t* name) {
    if (!m_key) {
        return kDwordSubstitute;
    }
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof value;
    // A value whose data does not fit 4 bytes fails here (ERROR_MORE_DATA) and is replaced by the
    // marker; a 4-byte value of another type is reported as unset but left as it is.
    if (RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS) {
        SetDword(name, kDwordSubstitute);
        return kDwordSubstitute;
    }
    return type == REG_DWORD && size == sizeof value ? value : kDwordSubstitute;
}

CcRegistry::StringRead CcRegistry::ReadString(const wchar_t* name, CcString& text) const {
    if (!m_key) {
        return StringRead::Failed;
    }
    DWORD type = REG_NONE;
    DWORD bytes = 0;
    if (RegQueryValueExW(m_key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) {
        return StringRead::NotAString;
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) {
        return StringRead::NotAString;
    }
    // Another writer may grow the value between the two queries; size the buffer again then.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Room for one character per byte: at least twice the text, so a value stored without its
        // terminator still gets one below.
        const int capacity = static_cast<int>(bytes) + 1;
        wchar_t* buffer = text.GetBuffer(capacity);
        DWORD read = static_cast<DWORD>(capacity) * sizeof(wchar_t);
        LONG result = RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &read);
        if (result == ERROR_SUCCESS) {
            buffer[read / sizeof(wchar_t)] = L'\0';
            text.ReleaseBuffer();
            return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ ? StringRead::Found
                                                                                  : StringRead::NotAString;
        }
        buffer[0] = L'\0';
        text.ReleaseBuffer();
        if (result != ERROR_MORE_DATA) {
            break;
        }
        bytes = read;
    }
    return StringRead::Failed;
}

CcString CcRegistry::QueryString(const wchar_t* name) {
    CcString text;
    switch (ReadString(name, text)) {
    case StringRead::Found:
        return text;
    case StringRead::NotAString:
        SetString(name, kStringSubstitute);
        break;
    case StringRead::Failed:
        // No key, or a string value that could not be read this time: keep what is stored.
        break;
    }
    return CcString(kStringSubstitute);
}

CcString CcRegistry::QueryStringOrEmpty(const wchar_t* name) {
    CcString text;
    if (ReadString(name, text) == StringRead::Found) {
        return text;
    }
    return CcString();
}

CcRegistry::ValueRead CcRegistry::PeekDword(const wchar_t* name, DWORD& out) const {
    out = 0;
    if (!m_key) {
        return ValueRead::Missing;
    }
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS) {
        return ValueRead::Missing;  // QueryDword would store the marker here
    }
    if (type != REG_DWORD || size != sizeof value) {
        return ValueRead::WrongType;
    }
    out = value;
    return ValueRead::Found;
}

CcRegistry::ValueRead CcRegistry::PeekString(const wchar_t* name, wchar_t* out, int capacity) const {
    if (!out || capacity < 1) {
        return ValueRead::Missing;
    }
    out[0] = L'\0';
    if (!m_key) {
        return ValueRead::Missing;
    }
    // One character more than the caller's room: a value stored without its terminator still gets one,
    // and a text that fills the room is told from one that fits.
    wchar_t local[kPeekChars + 1];
    const int room = capacity < kPeekChars ? capacity : kPeekChars;
    DWORD type = REG_NONE;
    DWORD bytes = static_cast<DWORD>(room) * sizeof(wchar_t);
    const LONG result = RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(local), &bytes);
    const bool isText = type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
    if (result == ERROR_MORE_DATA) {
        return isText ? ValueRead::TooLong : ValueRead::WrongType;
    }
    if (result != ERROR_SUCCESS) {
        return ValueRead::Missing;
    }
    if (!isText) {
        return ValueRead::WrongType;
    }
    local[bytes / sizeof(wchar_t)] = L'\0';
    const size_t length = wcslen(local);
    if (length >= static_cast<size_t>(capacity)) {
        return ValueRead::TooLong;
    }
    wmemcpy(out, local, length + 1);
    return ValueRead::Found;
}

int CcRegistry::SetString(const wchar_t* name, const wchar_t* text) {
    if (!m_key) {
        return 0;
    }
    if (!text) {
        text = L"";
    }
    const DWORD bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
    return RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) == ERROR_SUCCESS ? 1
                                                                                                               : 0;
}

int CcRegistry::SetDword(const wchar_t* name, DWORD value) {
    if (!m_key) {
        return 0;
    }
    return RegSetValueExW(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
                   ERROR_SUCCESS
               ? 1
               : 0;
}

int CcRegistry::SetRaw(const wchar_t* name, DWORD type, const BYTE* data, DWORD bytes) {
    if (!m_key) {
        return 0;
    }
    return RegSetValueExW(m_key, name, 0, type, data, bytes) == ERROR_SUCCESS ? 1 : 0;
}

CcRegistry::RawRead CcRegistry::ReadRaw(const wchar_t* name, DWORD maxBytes, DWORD& type,
                                        std::vector<BYTE>& data) const {
    data.clear();
    type = REG_NONE;
    if (!m_key) {
        return RawRead::Failed;
    }
    // Another writer may grow the value between the two queries; size the buffer again then.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD bytes = 0;
        LONG result = RegQueryValueExW(m_key, name, nullptr, &type, nullptr, &bytes);
        if (result == ERROR_FILE_NOT_FOUND) {
            return RawRead::Missing;
        }
        if (result != ERROR_SUCCESS) {
            break;
        }
        if (bytes > maxBytes) {
            return RawRead::TooLarge;
        }
        data.resize(bytes);
        result = RegQueryValueExW(m_key, name, nullptr, &type, data.empty() ? nullptr : data.data(), &bytes);
        if (result == ERROR_SUCCESS) {
            data.resize(bytes);
            return RawRead::Found;
        }
        if (result == ERROR_FILE_NOT_FOUND) {
            data.clear();
            return RawRead::Missing;
        }
        if (result != ERROR_MORE_DATA) {
            break;
        }
    }
    data.clear();
    type = REG_NONE;
    return RawRead::Failed;
}

int CcRegistry::DeleteValue(const wchar_t* name) {
    if (!m_key) {
        return 0;
    }
    const LONG deleted = RegDeleteValueW(m_key, name);
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND ? 1 : 0;
}
