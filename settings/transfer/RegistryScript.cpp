#include <cwchar>
#include <memory>

#include "CcHandles.h"
#include "StoredValueDecoder.h"
#include "TransferShared.h"
#include "WholeFileWrite.h"

// The registry script: its bytes made from a snapshot and read back into one, line by line.
namespace transfer {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The lines of a file's text (UTF-16 LE, after its byte-order mark), one at a time and each without its
// line break ("\n", and a "\r" before it), so that a file of millions of short lines costs one line's
// worth: a file with no line break is one line, one ending with a line break has an empty last line.
class LineReader {
public:
    LineReader(const BYTE* data, size_t chars) : m_data(data), m_chars(chars) {}
    // False once the last line was given.
    bool Next(std::wstring& line, int& number) {
        if (m_done) {
            return false;
        }
        line.clear();
        number = ++m_number;
        while (m_at < m_chars) {
            const wchar_t c = static_cast<wchar_t>(m_data[2 * m_at] | (m_data[2 * m_at + 1] << 8));
            ++m_at;
            if (c == L'\n') {
                if (!line.empty() && line.back() == L'\r') line.pop_back();
                return true;
            }
            line.push_back(c);
        }
        m_done = true;
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        return true;
    }

private:
    const BYTE* m_data;
    size_t m_chars;
    size_t m_at = 0;
    int m_number = 0;
    bool m_done = false;
};

std::wstring Trimmed(const std::wstring& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first])) {
        ++first;
    }
    while (last > first && IsBlank(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

bool StartsWithNoCase(const std::wstring& text, size_t at, const wchar_t* prefix) {
    const size_t length = wcslen(prefix);
    return text.size() - at >= length && EqualNoCase(text.c_str() + at, length, prefix, length);
}

// A quoted text from `at` (the opening quote) with the escapes \\ and \"; `at` ends after the closing
// quote. False for any other escape or a missing closing quote.
bool ReadQuoted(const std::wstring& text, size_t& at, std::wstring& out) {
    out.clear();
    if (at >= text.size() || text[at] != L'"') {
        return false;
    }
    for (size_t i = at + 1; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'"') {
            at = i + 1;
            return true;
        }
        if (c == L'\\') {
            if (i + 1 >= text.size() || (text[i + 1] != L'\\' && text[i + 1] != L'"')) {
                return false;
            }
            out.push_back(text[++i]);
        } else {
            out.push_back(c);
        }
    }
    return false;
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// "xx,xx,..." (blanks around the commas allowed, nothing else) into bytes.
bool ReadHexBytes(const std::wstring& text, std::vector<BYTE>& out) {
    out.clear();
    size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && IsBlank(text[i])) ++i;
    };
    skipBlanks();
    if (i == text.size()) {
        return true;  // no bytes
    }
    for (;;) {
        skipBlanks();
        if (i + 2 > text.size()) return false;
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        out.push_back(static_cast<BYTE>(high * 16 + low));
        i += 2;
        skipBlanks();
        if (i == text.size()) return true;
        if (text[i] != L',') return false;
        ++i;
    }
}

void Append(std::wstring& out, const wchar_t* text) { out.append(text); }

bool NeedsHex(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c < 0x20) return true;
    }
    return false;
}

// One key's section: its line, then its present values in the order of the known values.
void AppendKey(std::wstring& text, const std::wstring& keyPath, const Values& snapshot) {
    Append(text, L"[");
    Append(text, kHiveName);
    Append(text, L"\\");
    Append(text, keyPath.c_str());
    Append(text, L"]\r\n");
    wchar_t name[kTextChars];
    for (int index = 0; index < kValueCount; ++index) {
        // A value that the write removes is not in the key.
        if (!snapshot.present[index] || snapshot.IsRemovedWhenEmpty(index)) {
            continue;
        }
        ValueName(index, name);
        text.push_back(L'"');
        Append(text, name);
        Append(text, L"\"=");
        if (RuleOf(index).kind == Kind::Number) {
            wchar_t number[16];
            swprintf(number, 16, L"dword:%08x", static_cast<unsigned>(snapshot.number[index]));
            Append(text, number);
        } else if (NeedsHex(snapshot.text[index])) {
            Append(text, L"hex(1):");
            const std::wstring& value = snapshot.text[index];
            for (size_t i = 0; i <= value.size(); ++i) {  // the terminator too
                const unsigned c = i < value.size() ? static_cast<unsigned>(value[i]) : 0u;
                wchar_t bytes[8];
                swprintf(bytes, 8, L"%02x,%02x", c & 0xFFu, (c >> 8) & 0xFFu);
                if (i > 0) text.push_back(L',');
                Append(text, bytes);
            }
        } else {
            text.push_back(L'"');
            for (wchar_t c : snapshot.text[index]) {
                if (c == L'\\' || c == L'"') text.push_back(L'\\');
                text.push_back(c);
            }
            text.push_back(L'"');
        }
        Append(text, L"\r\n");
    }
    Append(text, L"\r\n");
}

}  // namespace

std::vector<BYTE> Serialize(const Snapshot& snapshot) {
    std::wstring text;
    Append(text, kHeader);
    Append(text, L"\r\n\r\n");
    AppendKey(text, kButtonSettingsKey, snapshot);
    for (const ProgramValues& program : snapshot.programs) {
        AppendKey(text, ProgramKeyPath(kProgramSettingsKey, program.name.c_str()), program.values);
    }

    std::vector<BYTE> bytes;
    bytes.reserve(2 + text.size() * 2);
    bytes.push_back(0xFF);
    bytes.push_back(0xFE);
    for (wchar_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>((c >> 8) & 0xFF));
    }
    return bytes;
}

Result Parse(const BYTE* data, size_t bytes, Snapshot& out, Problem* where) {
    out = Snapshot();
    Problem local;
    Problem& at = where ? *where : local;
    at = Problem();
    const auto fail = [&](Result result) {
        out = Snapshot();
        return result;
    };
    if (!data || bytes == 0) {
        return Result::FileEmpty;
    }
    if (bytes > kMaxFileBytes) {
        return Result::FileTooLarge;
    }
    // UTF-16 LE with its byte-order mark, and nothing else: UTF-8, ANSI ("REGEDIT4"), big-endian and
    // files without the mark are another encoding.
    if (bytes < 2 || bytes % 2 != 0 || data[0] != 0xFF || data[1] != 0xFE) {
        return Result::NotRegistryScript;
    }
    // The header first, before any other line is looked at; then one line at a time.
    LineReader reader(data + 2, (bytes - 2) / 2);
    std::wstring raw;
    int number = 0;
    if (!reader.Next(raw, number) || Trimmed(raw) != kHeader) {
        at.line = 1;
        return fail(Result::NotRegistryScript);
    }

    std::wstring settingsKey = kHiveName;
    settingsKey += L"\\";
    settingsKey += kButtonSettingsKey;
    std::wstring programsKey = kHiveName;
    programsKey += L"\\";
    programsKey += kProgramSettingsKey;
    // The values of the key the lines are in; none before the first key, nor in the programs key itself
    // (the registry editor writes that line before its keys).
    Values* current = nullptr;
    bool inKey = false;
    bool keySeen = false;
    while (reader.Next(raw, number)) {
        at.line = number;
        at.value.clear();
        if (raw.find(L'\0') != std::wstring::npos) {
            return fail(Result::EmbeddedNul);
        }
        const std::wstring line = Trimmed(raw);
        if (line.empty() || line[0] == L';') {
            continue;  // blank lines and comments
        }
        if (line[0] == L'[') {
            if (line.back() != L']' || line.size() < 3) return fail(Result::Malformed);
            const std::wstring key = line.substr(1, line.size() - 2);
            if (key[0] == L'-') return fail(Result::Malformed);  // deletes a key
            inKey = true;
            if (EqualNoCase(key, settingsKey)) {
                if (keySeen) return fail(Result::Malformed);  // the key twice
                keySeen = true;
                current = &out;
                continue;
            }
            if (EqualNoCase(key, programsKey)) {
                current = nullptr;
                continue;
            }
            const size_t prefix = programsKey.size() + 1;
            if (key.size() <= prefix || key[prefix - 1] != L'\\' ||
                !EqualNoCase(key.c_str(), programsKey.size(), programsKey.c_str(), programsKey.size())) {
                return fail(Result::OtherKey);
            }
            const std::wstring program = key.substr(prefix);
            if (!IsProgramKeyName(program.c_str())) {
                return fail(Result::OtherKey);  // a key below a program's key, or a path for a name
            }
            for (const ProgramValues& seen : out.programs) {
                if (EqualNoCase(seen.name, program)) {
                    return fail(Result::Malformed);  // the key twice
                }
            }
            if (out.programs.size() >= static_cast<size_t>(kMaxProgramKeys)) {
                return fail(Result::TooManyPrograms);  // more than the store holds
            }
            out.programs.push_back(ProgramValues{program, Values()});
            current = &out.programs.back().values;
            continue;
        }
        if (line[0] == L'@') return fail(Result::UnknownValue);  // the key's default value
        if (line[0] != L'"' || !inKey) return fail(Result::Malformed);
        size_t pos = 0;
        std::wstring name;
        if (!ReadQuoted(line, pos, name)) return fail(Result::Malformed);
        at.value = name;
        while (pos < line.size() && IsBlank(line[pos])) ++pos;
        if (pos >= line.size() || line[pos] != L'=') return fail(Result::Malformed);
        ++pos;
        while (pos < line.size() && IsBlank(line[pos])) ++pos;
        const int index = FindValue(name.c_str(), name.size());
        if (index < 0 || !current || (current != &out && !IsProgramValue(index))) return fail(Result::UnknownValue);
        Values& values = *current;
        if (values.present[index]) return fail(Result::DuplicateValue);
        const Kind kind = RuleOf(index).kind;

        if (pos < line.size() && line[pos] == L'"') {
            std::wstring value;
            if (!ReadQuoted(line, pos, value) || pos != line.size()) return fail(Result::Malformed);
            if (kind != Kind::Text) return fail(Result::WrongType);
            values.text[index] = value;
        } else if (StartsWithNoCase(line, pos, L"dword:")) {
            const std::wstring digits = line.substr(pos + 6);
            if (digits.size() != 8) return fail(Result::Malformed);
            DWORD number = 0;
            for (wchar_t c : digits) {
                const int digit = HexDigit(c);
                if (digit < 0) return fail(Result::Malformed);
                number = number * 16 + static_cast<DWORD>(digit);
            }
            if (kind != Kind::Number) return fail(Result::WrongType);
            // Kept as the agent reads it once stored: its low 16 bits, a timing's 32 (checked below against
            // the range).
            int read = 0;
            DecodeDword(RowOfIndex(index), number, read);
            values.number[index] = static_cast<DWORD>(read);
        } else if (StartsWithNoCase(line, pos, L"hex(1):")) {
            // REG_SZ written as bytes; the registry editor wraps long ones with a backslash at the end
            // of each line.
            std::wstring hex = line.substr(pos + 7);
            while (!hex.empty() && hex.back() == L'\\') {
                hex.pop_back();
                if (!reader.Next(raw, number)) return fail(Result::Malformed);
                if (raw.find(L'\0') != std::wstring::npos) {
                    at.line = number;
                    return fail(Result::EmbeddedNul);
                }
                hex += Trimmed(raw);
            }
            std::vector<BYTE> value;
            if (!ReadHexBytes(hex, value) || value.size() % 2 != 0) return fail(Result::Malformed);
            if (kind != Kind::Text) return fail(Result::WrongType);
            std::wstring decoded;
            for (size_t i = 0; i + 1 < value.size(); i += 2) {
                decoded.push_back(static_cast<wchar_t>(value[i] | (value[i + 1] << 8)));
            }
            if (!decoded.empty() && decoded.back() == L'\0') decoded.pop_back();  // its terminator
            values.text[index] = decoded;
        } else if (StartsWithNoCase(line, pos, L"hex")) {
            return fail(Result::WrongType);  // binary, expandable or multiple texts, a qword...
        } else {
            return fail(Result::Malformed);  // "-" deletes the value; anything else is not a value
        }
        values.present[index] = true;
        const Result checked = CheckValue(index, values);
        if (checked != Result::Done) return fail(checked);
    }
    at = Problem();
    if (out.Count() == 0 && out.programs.empty()) {
        return fail(Result::NoSettings);
    }
    // A file from before key combinations that sets a button's key (of any gesture) sets no combination
    // for it, so the key it names is the one sent rather than a combination stored since. The write
    // removes the combination, as OK does, rather than store an empty one: a key that never had one
    // stays in the earlier format.
    const auto noCombinationWithoutItsValue = [](Values& values) {
        for (int button = 1; button <= kButtonCount; ++button) {
            for (Gesture gesture : kGestures) {
                const int keys = ValueIndex(button, gesture, ButtonValue::Keys);
                if (values.present[ValueIndex(button, gesture, ButtonValue::ScanCode)] && !values.present[keys]) {
                    values.present[keys] = true;
                    values.text[keys].clear();
                    values.removedWhenEmpty[keys] = true;
                }
            }
        }
    };
    noCombinationWithoutItsValue(out);
    for (ProgramValues& program : out.programs) {
        noCombinationWithoutItsValue(program.values);
    }
    return Result::Done;
}

Result ReadScript(const wchar_t* path, Snapshot& out, Problem* where) {
    out = Snapshot();
    if (where) *where = Problem();
    if (!path || !path[0]) {
        return Result::FileNotFound;
    }
    CcScopedHandle owner(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!owner) {
        return Result::FileNotFound;
    }
    HANDLE file = owner.Get();
    // A plain file only: no device, pipe or console, whose reads could block or never end.
    Result result = Result::Done;
    LARGE_INTEGER size = {};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        result = Result::FileNotFound;
    } else if (size.QuadPart == 0) {
        result = Result::FileEmpty;
    } else if (size.QuadPart > static_cast<LONGLONG>(kMaxFileBytes)) {
        result = Result::FileTooLarge;
    }
    std::vector<BYTE> bytes;
    if (result == Result::Done) {
        // One more byte than the size asks for: a file that grew since is seen as too large.
        bytes.resize(static_cast<size_t>(size.QuadPart) + 1);
        DWORD total = 0;
        for (;;) {
            DWORD read = 0;
            if (!::ReadFile(file, bytes.data() + total, static_cast<DWORD>(bytes.size()) - total, &read, nullptr)) {
                result = Result::FileNotFound;
                break;
            }
            if (read == 0) break;
            total += read;
            if (total > kMaxFileBytes) {
                result = Result::FileTooLarge;
                break;
            }
            if (total == bytes.size()) bytes.resize(bytes.size() + 1);
        }
        bytes.resize(total);
    }
    owner.Reset();
    if (result != Result::Done) {
        return result;
    }
    return Parse(bytes.data(), bytes.size(), out, where);
}

Result WriteScript(const wchar_t* path, const Snapshot& snapshot) {
    if (!path || !path[0]) {
        return Result::WriteFileFailed;
    }
    const std::vector<BYTE> bytes = Serialize(snapshot);
    // The file replaced is often the user's last backup: it stays as it was unless the new one is whole.
    return WriteWholeFile(path, bytes.data(), bytes.size()) ? Result::Done : Result::WriteFileFailed;
}
}  // namespace transfer
