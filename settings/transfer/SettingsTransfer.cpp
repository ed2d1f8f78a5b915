/*
 * Converts button settings between a registry script's text, the registry itself and ButtonConfig
 * records, with a Snapshot as the form in the middle. ReadScript and Parse fill a Snapshot from a
 * file and WriteToStore puts one into the registry; FromStore, FromRecords and FromSavedRecords
 * build one, and WriteScript saves the bytes that Serialize makes. A value has the same index
 * throughout: ValueName and RuleOf turn it into a registry name and a rule, and its number or text
 * counts only while its present flag is set. Parse, FromStore and FromRecords all judge values by
 * CheckValue.
 */
#include "SettingsTransfer.h"

#include <cwchar>
#include <memory>
#include <utility>

#include "CcHandles.h"
#include "KeyCombination.h"
#include "TextKeys.h"
#include "WholeFileWrite.h"

namespace transfer {

namespace {

// Ordinal comparison without case, which does not depend on the user's language. The lengths are
// passed on, so neither text needs a terminator and an embedded NUL is compared like any other
// character.
bool EqualNoCase(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength) {
    if (aLength != bLength) {
        return false;
    }
    if (aLength == 0) {
        return true;
    }
    return CompareStringOrdinal(a, static_cast<int>(aLength), b, static_cast<int>(bLength), TRUE) == CSTR_EQUAL;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The lines of a file's text (UTF-16 LE, after its byte-order mark), one at a time and each without its
// line break ("\n", and a "\r" before it), so that a file of millions of short lines costs one line's
// worth: a file with no line break is one line, one ending with a line break has an empty last line.
class LineReader {
public:
    // `data` is only pointed to, so the buffer must outlive the reader. `chars` counts UTF-16
    // units, not bytes: Parse passes (bytes - 2) / 2.
    LineReader(const BYTE* data, size_t chars) : m_data(data), m_chars(chars) {}
    // False once the last line was given.
    bool Next(std::wstring& line, int& number) {
        if (m_done) {
            return false;
        }
        // The caller's string is cleared rather than replaced, so its storage can be used again
        // for the next line.
        line.clear();
        number = ++m_number;
        while (m_at < m_chars) {
            const wchar_t c = static_cast<wchar_t>(m_data[2 * m_at] | (m_data[2 * m_at + 1] << 8));
            ++m_at;
            if (c == L'\n') {
                // Only the one "\r" next to the line break goes; one elsewhere stays part of the
                // line.
                if (!line.empty() && line.back() == L'\r') line.pop_back();
                return true;
            }
            line.push_back(c);
        }
        // The text ran out without a line break, so what was gathered, even nothing, is the last
        // line. After "a\n" the first call gives "a" and the second an empty line; the third
        // returns false.
        m_done = true;
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        return true;
    }

private:
    const BYTE* m_data;
    size_t m_chars;
    // Index of the next UTF-16 unit; its two bytes are at 2 * m_at and 2 * m_at + 1.
    size_t m_at = 0;
    int m_number = 0;
    bool m_done = false;
};

// Removes spaces and tabs at both ends only; a text of nothing but blanks becomes empty.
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

// `at` must not be past the end of `text`: the subtraction is unsigned and would wrap to a huge
// length. Parse keeps to this, since its position stops at the line's size.
bool StartsWithNoCase(const std::wstring& text, size_t at, const wchar_t* prefix) {
    const size_t length = wcslen(prefix);
    return text.size() - at >= length && EqualNoCase(text.c_str() + at, length, prefix, length);
}

// A quoted text from `at` (the opening quote) with the escapes \\ and \"; `at` ends after the closing
// quote. False for any other escape or a missing closing quote.
bool ReadQuoted(const std::wstring& text, size_t& at, std::wstring& out) {
    // On failure `at` keeps its value, while `out` may hold the characters read so far.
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
            // A backslash as the last character has nothing to escape, so the length is tested
            // before the next character is looked at.
            if (i + 1 >= text.size() || (text[i + 1] != L'\\' && text[i + 1] != L'"')) {
                return false;
            }
            // Steps over the backslash and takes the character after it, so an escaped quote is
            // not seen as the closing one: "a\"b" gives a"b.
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
    // A false return may leave the bytes read so far in `out`, so callers must drop it then.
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
        // After a comma two more digits are required, so a trailing comma as in "41," ends here
        // with false.
        if (i + 2 > text.size()) return false;
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        // The first digit is the high half: "4f" gives 4 * 16 + 15 = 79.
        out.push_back(static_cast<BYTE>(high * 16 + low));
        i += 2;
        skipBlanks();
        if (i == text.size()) return true;
        if (text[i] != L',') return false;
        ++i;
    }
}

void Append(std::wstring& out, const wchar_t* text) { out.append(text); }

// Tells whether a text holds a character below 0x20. A line break inside quotes would be split by
// LineReader when the file is read back, so AppendKey writes such a text as bytes.
bool NeedsHex(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c < 0x20) return true;
    }
    return false;
}

}  // namespace

int Values::Count() const {
    int count = 0;
    for (bool is : present) count += is ? 1 : 0;
    return count;
}

// True for a value that is present, empty and marked to be deleted instead of stored as an empty
// text. Both AppendKey and WriteToStore ask this, so the file and the registry leave out the same
// values.
bool Values::IsRemovedWhenEmpty(int index) const {
    return index >= 0 && index < kValueCount && present[index] && removedWhenEmpty[index] &&
           RuleOf(index).kind == Kind::Text && text[index].empty();
}

// Whether a value that this program does not give is to be deleted from its key. Merge deletes
// none, Remove deletes all button values, and otherwise the button's bit in wholeButtons decides:
// an index equal to kValuesPerButton is the first value of button 2, so bit 1 is tested.
bool ProgramValues::RemovesMissing(int index) const {
    if (index < 0 || index >= kSoundModeIndex || write == Write::Merge) {
        return false;
    }
    return write == Write::Remove || ((wholeButtons >> (index / kValuesPerButton)) & 1u) != 0;
}

// Buttons count from 1 and their values lie one block after another: the value numbered 3 of
// button 2 has index kValuesPerButton + 3. Returns -1 for a button out of range; `value` is not
// checked.
int ValueIndex(int button, ButtonValue value) {
    if (button < 1 || button > kButtonCount) return -1;
    return (button - 1) * kValuesPerButton + static_cast<int>(value);
}

// The reverse of ValueIndex, giving the registry name. An index out of range leaves an empty name.
void ValueName(int index, wchar_t (&out)[kTextChars]) {
    out[0] = L'\0';
    if (index == kSoundModeIndex) {
        wcscpy(out, kSoundModeValue);
    } else if (index >= 0 && index < kSoundModeIndex) {
        ButtonValueName(index / kValuesPerButton + 1, static_cast<ButtonValue>(index % kValuesPerButton), out);
    }
}

// Does not check the index: one out of range would still give some button value's rule through the
// remainder. CheckValue and IsRemovedWhenEmpty therefore test the range first.
ValueRule RuleOf(int index) {
    // The store's table of the settings: one list for both.
    const SettingInfo& info = index == kSoundModeIndex ? SoundModeInfo()
                                                       : ButtonValueInfo(static_cast<ButtonValue>(index % kValuesPerButton));
    return ValueRule{info.kind, info.minimum, info.maximum, info.isPath, info.isKeyCombination};
}

// Builds each known name in turn and compares without case, as the registry does with value names.
// Two spellings of one name thus give the same index, which is how Parse notices a duplicate.
int FindValue(const wchar_t* name, size_t length) {
    wchar_t known[kTextChars];
    for (int index = 0; index < kValueCount; ++index) {
        ValueName(index, known);
        if (EqualNoCase(name, length, known, wcslen(known))) {
            return index;
        }
    }
    return -1;
}

namespace {

// Control characters (below 0x20, and 0x7F to 0x9F) and the Unicode marks that change text
// direction. The latter are invisible but can make a path be displayed in another order than it is
// stored.
bool IsHiddenControl(wchar_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Calls `hidden(at, length)` for each hidden character or lone surrogate of `text`.
template <typename Visit>
void ForEachHiddenCharacter(const std::wstring& text, Visit hidden) {
    // A high surrogate with its low one is a single valid character and is skipped as a pair;
    // either half alone is reported. The visitor gets the index of one UTF-16 unit.
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (IS_HIGH_SURROGATE(c) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1])) {
            ++i;  // a whole pair
        } else if (IsHiddenControl(c) || IS_HIGH_SURROGATE(c) || IS_LOW_SURROGATE(c)) {
            hidden(i);
        }
    }
}

}  // namespace

bool HasHiddenCharacter(const std::wstring& text) {
    bool found = false;
    ForEachHiddenCharacter(text, [&](size_t) { found = true; });
    return found;
}

// Puts the replacement character in place of each hidden one. The exchange is one for one, so the
// length and all positions stay the same.
std::wstring ShownPlainly(const std::wstring& text) {
    std::wstring shown = text;
    ForEachHiddenCharacter(text, [&](size_t at) { shown[at] = 0xFFFD; });
    return shown;
}

// A program's key may hold the button values except ViewStyle, and not the sound mode. Parse,
// ReadValues and WriteToStore all apply this one rule.
bool IsProgramValue(int index) {
    return index >= 0 && index < kSoundModeIndex &&
           static_cast<ButtonValue>(index % kValuesPerButton) != ButtonValue::ViewStyle;
}

// Looks at the number or text only, not at `present`: the readers fill in a value first and set or
// confirm its flag by the result.
Result CheckValue(int index, const Values& snapshot) {
    if (index < 0 || index >= kValueCount) {
        return Result::UnknownValue;
    }
    const ValueRule rule = RuleOf(index);
    if (rule.kind == Kind::Number) {
        // Both limits are allowed. The comparison is unsigned, so a record's -1 arrives as
        // 0xFFFFFFFF and fails unless the maximum is that large.
        const DWORD number = snapshot.number[index];
        return number >= rule.minimum && number <= rule.maximum ? Result::Done : Result::BadValue;
    }
    const std::wstring& text = snapshot.text[index];
    // Tested first because the code further on uses c_str(), which would stop at the NUL and judge
    // or store only the part before it.
    if (text.find(L'\0') != std::wstring::npos) {
        return Result::EmbeddedNul;
    }
    // One place of kTextChars is kept for the terminator, so a text that passes fits a
    // ButtonConfig field whole. Hidden characters are refused in paths only.
    if (text.size() > static_cast<size_t>(kTextChars - 1) || (rule.isPath && HasHiddenCharacter(text))) {
        return Result::BadValue;
    }
    // An empty combination is valid and means none is set.
    if (rule.isKeyCombination && !text.empty() && !keys::ParseKeyCombination(text.c_str(), nullptr)) {
        return Result::BadKeyCombination;
    }
    return Result::Done;
}

namespace {

// One key's section: its line, then its present values in the order of the known values.
void AppendKey(std::wstring& text, const std::wstring& keyPath, const Values& snapshot) {
    // The section line is written even when no value follows, so a program without values of its
    // own is still found by Parse.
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
            // Room for "dword:", eight digits and the terminator, 15 characters in all. The number
            // 10 becomes dword:0000000a, the eight digits Parse insists on.
            wchar_t number[16];
            swprintf(number, 16, L"dword:%08x", static_cast<unsigned>(snapshot.number[index]));
            Append(text, number);
        } else if (NeedsHex(snapshot.text[index])) {
            // Each UTF-16 unit is written low byte first. "A" and a line feed become
            // 41,00,0a,00,00,00, where the last two bytes are the terminator.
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
                // Mirrors ReadQuoted, which knows just these two escapes: C:\a is written as
                // C:\\a.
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

// Does not check the values; it writes whatever is present. The settings key's section comes
// first, even if empty, then the programs in the order of the snapshot.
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
    // The UTF-16 LE byte-order mark that Parse requires, and after it each character with its low
    // byte first.
    bytes.push_back(0xFF);
    bytes.push_back(0xFE);
    for (wchar_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>((c >> 8) & 0xFF));
    }
    return bytes;
}

// Reads a whole script or nothing: on any failure `out` is empty, while `where` keeps the line and
// value it stopped at. Each line is checked for its form, then for its place, type and range.
Result Parse(const BYTE* data, size_t bytes, Snapshot& out, Problem* where) {
    out = Snapshot();
    // Lets the code below set the position without asking each time whether the caller wants it.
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
    // The header must match exactly, case included, apart from blanks around it.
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
    // `inKey` separates two cases in which `current` is null: a value before any key is Malformed,
    // while one directly in the programs key is an UnknownValue.
    bool inKey = false;
    bool keySeen = false;
    while (reader.Next(raw, number)) {
        at.line = number;
        // Without this, a failure in a line that has no value name would be reported with the name
        // from an earlier line.
        at.value.clear();
        if (raw.find(L'\0') != std::wstring::npos) {
            return fail(Result::EmbeddedNul);
        }
        const std::wstring line = Trimmed(raw);
        if (line.empty() || line[0] == L';') {
            continue;  // blank lines and comments
        }
        if (line[0] == L'[') {
            // The shortest section has one character between its brackets. Refusing "[]" here also
            // makes the look at key[0] below valid.
            if (line.back() != L']' || line.size() < 3) return fail(Result::Malformed);
            const std::wstring key = line.substr(1, line.size() - 2);
            if (key[0] == L'-') return fail(Result::Malformed);  // deletes a key
            inKey = true;
            if (EqualNoCase(key.c_str(), key.size(), settingsKey.c_str(), settingsKey.size())) {
                if (keySeen) return fail(Result::Malformed);  // the key twice
                keySeen = true;
                // A Snapshot is itself a Values, so the settings key's values go straight into
                // `out`. The address also serves later to tell this key from a program's.
                current = &out;
                continue;
            }
            if (EqualNoCase(key.c_str(), key.size(), programsKey.c_str(), programsKey.size())) {
                current = nullptr;
                continue;
            }
            // One more than the programs key's length, for the backslash. If that key had 10
            // characters, the backslash would be at index 10 and the name would start at 11; a key
            // that ends there has no name and is refused.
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
                if (EqualNoCase(seen.name.c_str(), seen.name.size(), program.c_str(), program.size())) {
                    return fail(Result::Malformed);  // the key twice
                }
            }
            // Tested before the program is added, so exactly kMaxProgramKeys are accepted and the
            // next one fails.
            if (out.programs.size() >= static_cast<size_t>(kMaxProgramKeys)) {
                return fail(Result::TooManyPrograms);  // more than the store holds
            }
            out.programs.push_back(ProgramValues{program, Values()});
            // Must be set again after each push_back, as the vector may have moved its elements
            // and left the old pointer dangling.
            current = &out.programs.back().values;
            continue;
        }
        if (line[0] == L'@') return fail(Result::UnknownValue);  // the key's default value
        if (line[0] != L'"' || !inKey) return fail(Result::Malformed);
        size_t pos = 0;
        std::wstring name;
        if (!ReadQuoted(line, pos, name)) return fail(Result::Malformed);
        // From here on a failure can name the value it concerns.
        at.value = name;
        while (pos < line.size() && IsBlank(line[pos])) ++pos;
        if (pos >= line.size() || line[pos] != L'=') return fail(Result::Malformed);
        ++pos;
        while (pos < line.size() && IsBlank(line[pos])) ++pos;
        const int index = FindValue(name.c_str(), name.size());
        // A known name can still be in the wrong place: no value belongs in the programs key, and
        // in a program's key only those that IsProgramValue allows.
        if (index < 0 || !current || (current != &out && !IsProgramValue(index))) return fail(Result::UnknownValue);
        Values& values = *current;
        if (values.present[index]) return fail(Result::DuplicateValue);
        const Kind kind = RuleOf(index).kind;

        if (pos < line.size() && line[pos] == L'"') {
            std::wstring value;
            // Nothing may follow the closing quote. The form is judged before the type, so a
            // broken text is Malformed even where a number was expected.
            if (!ReadQuoted(line, pos, value) || pos != line.size()) return fail(Result::Malformed);
            if (kind != Kind::Text) return fail(Result::WrongType);
            values.text[index] = value;
        } else if (StartsWithNoCase(line, pos, L"dword:")) {
            const std::wstring digits = line.substr(pos + 6);
            // Exactly eight digits, so the sum below cannot overflow 32 bits.
            if (digits.size() != 8) return fail(Result::Malformed);
            DWORD number = 0;
            for (wchar_t c : digits) {
                const int digit = HexDigit(c);
                if (digit < 0) return fail(Result::Malformed);
                // Each digit moves the earlier ones up by four bits: 0000001f gives 1 * 16 + 15 =
                // 31.
                number = number * 16 + static_cast<DWORD>(digit);
            }
            if (kind != Kind::Number) return fail(Result::WrongType);
            values.number[index] = number;
        } else if (StartsWithNoCase(line, pos, L"hex(1):")) {
            // REG_SZ written as bytes; the registry editor wraps long ones with a backslash at the end
            // of each line.
            std::wstring hex = line.substr(pos + 7);
            while (!hex.empty() && hex.back() == L'\\') {
                hex.pop_back();
                // Each round takes another line, so the loop ends with the file at the latest; a
                // file that stops after a backslash is Malformed. `at.line` stays at the line
                // where the value began.
                if (!reader.Next(raw, number)) return fail(Result::Malformed);
                if (raw.find(L'\0') != std::wstring::npos) {
                    at.line = number;
                    return fail(Result::EmbeddedNul);
                }
                // The lines are joined as they are. The comma before the backslash is still there,
                // so "41,00,\" followed by "00,00" reads as 41,00,00,00.
                hex += Trimmed(raw);
            }
            std::vector<BYTE> value;
            // An odd number of bytes would end in half a UTF-16 unit.
            if (!ReadHexBytes(hex, value) || value.size() % 2 != 0) return fail(Result::Malformed);
            if (kind != Kind::Text) return fail(Result::WrongType);
            std::wstring decoded;
            for (size_t i = 0; i + 1 < value.size(); i += 2) {
                decoded.push_back(static_cast<wchar_t>(value[i] | (value[i + 1] << 8)));
            }
            // Only one NUL is taken off, and it may be missing. Any other NUL stays in the text
            // and makes CheckValue return EmbeddedNul.
            if (!decoded.empty() && decoded.back() == L'\0') decoded.pop_back();  // its terminator
            values.text[index] = decoded;
        } else if (StartsWithNoCase(line, pos, L"hex")) {
            return fail(Result::WrongType);  // binary, expandable or multiple texts, a qword...
        } else {
            return fail(Result::Malformed);  // "-" deletes the value; anything else is not a value
        }
        values.present[index] = true;
        // Checked at once, while `at` still holds this line and name.
        const Result checked = CheckValue(index, values);
        if (checked != Result::Done) return fail(checked);
    }
    // What follows concerns the file as a whole, and a success reports no position either.
    at = Problem();
    // A program's section without values is enough to count as settings, since the program's name
    // alone has a meaning.
    if (out.Count() == 0 && out.programs.empty()) {
        return fail(Result::NoSettings);
    }
    // A file from before key combinations that sets a button's key sets no combination for it, so the
    // key it names is the one sent rather than a combination stored since. The write removes the
    // combination, as OK does, rather than store an empty one: a key that never had one stays in the
    // earlier format.
    const auto noCombinationWithoutItsValue = [](Values& values) {
        // For example, a file with ScanCode for button 2 and no Keys gets an empty Keys for that
        // button, marked present and removed when empty. WriteToStore then deletes a stored
        // combination, ToRecords clears the record's field, and Serialize still leaves the value
        // out.
        for (int button = 1; button <= kButtonCount; ++button) {
            const int keys = ValueIndex(button, ButtonValue::Keys);
            if (values.present[ValueIndex(button, ButtonValue::ScanCode)] && !values.present[keys]) {
                values.present[keys] = true;
                values.text[keys].clear();
                values.removedWhenEmpty[keys] = true;
            }
        }
    };
    noCombinationWithoutItsValue(out);
    for (ProgramValues& program : out.programs) {
        noCombinationWithoutItsValue(program.values);
    }
    return Result::Done;
}

// Opens, measures and reads the file, then hands the bytes to Parse. A file that cannot be opened
// or read gives FileNotFound, whatever the cause.
Result ReadScript(const wchar_t* path, Snapshot& out, Problem* where) {
    out = Snapshot();
    if (where) *where = Problem();
    if (!path || !path[0]) {
        return Result::FileNotFound;
    }
    // Sharing for reading only: while the handle is open, others cannot open the file to write or
    // delete it.
    CcScopedHandle owner(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!owner) {
        return Result::FileNotFound;
    }
    HANDLE file = owner.Get();
    // A plain file only: no device, pipe or console, whose reads could block or never end.
    Result result = Result::Done;
    LARGE_INTEGER size = {};
    // The size is asked for only once the handle is known to be a disk file. It is checked before
    // the buffer is allocated, so a huge file costs no memory.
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
        // Reads until the end of the file is reported. With 100 bytes the buffer has 101: the
        // first call can give 100 and the next, asked for one more, gives 0 and ends the loop.
        for (;;) {
            DWORD read = 0;
            if (!::ReadFile(file, bytes.data() + total, static_cast<DWORD>(bytes.size()) - total, &read, nullptr)) {
                result = Result::FileNotFound;
                break;
            }
            if (read == 0) break;
            total += read;
            // The size measured earlier is not relied on: the limit is applied again to what was
            // really read.
            if (total > kMaxFileBytes) {
                result = Result::FileTooLarge;
                break;
            }
            // There must be room left for the next call, because a request for 0 bytes would
            // return 0 and look like the end of the file.
            if (total == bytes.size()) bytes.resize(bytes.size() + 1);
        }
        // Cuts off the unused room, so Parse sees only bytes that came from the file.
        bytes.resize(total);
    }
    // The handle is no longer needed, so the file is not kept open during parsing.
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
    // The whole script is built in memory before the target file is touched.
    const std::vector<BYTE> bytes = Serialize(snapshot);
    // The file replaced is often the user's last backup: it stays as it was unless the new one is whole.
    return WriteWholeFile(path, bytes.data(), bytes.size()) ? Result::Done : Result::WriteFileFailed;
}

// Builds a snapshot of the settings key alone, without programs, and marks as present only the
// values that pass CheckValue.
void FromRecords(const ButtonConfig (&records)[kButtonCount], int soundMode, Snapshot& out) {
    out = Snapshot();
    for (int button = 1; button <= kButtonCount; ++button) {
        const ButtonConfig& record = records[button - 1];
        // `text` decides which member counts: null means the field is a number.
        const struct {
            ButtonValue value;
            int number;
            const wchar_t* text;
        } fields[] = {
            {ButtonValue::EnableButton, record.EnableButton, nullptr},
            {ButtonValue::EnableAction, record.EnableAction, nullptr},
            {ButtonValue::Program, 0, record.Program},
            {ButtonValue::CmdLine, 0, record.CmdLine},
            {ButtonValue::ScanCode, record.ScanCode, nullptr},
            {ButtonValue::Explanation, 0, record.Explanation},
            {ButtonValue::CurrentDir, 0, record.CurrentDir},
            {ButtonValue::ViewStyle, record.ViewStyle, nullptr},
            {ButtonValue::Keys, 0, record.Keys},
        };
        for (const auto& field : fields) {
            const int index = ValueIndex(button, field.value);
            if (field.text) {
                // Stops at the terminator or after kTextChars - 1 characters, so a field without a
                // terminator is not read past its end.
                out.text[index].assign(field.text, wcsnlen(field.text, kTextChars - 1));
            } else {
                out.number[index] = static_cast<DWORD>(field.number);
            }
            // A number the program could not have stored (a negative one, say) is left out.
            out.present[index] = CheckValue(index, out) == Result::Done;
        }
    }
    // The sound mode belongs to no button and so has an index of its own, but it goes through the
    // same check.
    out.number[kSoundModeIndex] = static_cast<DWORD>(soundMode);
    out.present[kSoundModeIndex] = CheckValue(kSoundModeIndex, out) == Result::Done;
}

// Unlike FromRecords, marks the values present without CheckValue, so the caller or WriteToStore's
// own check has to judge them.
void FromSavedRecords(const ButtonConfig (&records)[kButtonCount], int soundMode, unsigned folderButtons,
                      Snapshot& out) {
    out = Snapshot();
    for (int button = 1; button <= kButtonCount; ++button) {
        const ButtonConfig& record = records[button - 1];
        const auto indexOf = [&](ButtonValue value) { return (button - 1) * kValuesPerButton + static_cast<int>(value); };
        const auto number = [&](ButtonValue value, int field) {
            const int index = indexOf(value);
            out.present[index] = true;
            out.number[index] = static_cast<DWORD>(field);
        };
        const auto text = [&](ButtonValue value, const wchar_t* field) {
            const int index = indexOf(value);
            out.present[index] = true;
            out.text[index].assign(field, wcsnlen(field, kTextChars - 1));
        };
        // The combination is kept in its canonical spelling. If that comes out empty, it is
        // treated below as if none were set.
        const std::wstring keys = record.Keys[0] ? keys::CanonicalKeyCombination(record.Keys) : std::wstring();
        number(ButtonValue::EnableButton, record.EnableButton);
        number(ButtonValue::EnableAction, record.EnableAction);
        text(ButtonValue::Program, record.Program);
        text(ButtonValue::CmdLine, record.CmdLine);
        text(ButtonValue::Explanation, record.Explanation);
        // A button has either a combination or a scan code: with a combination the scan code is
        // stored as 0.
        number(ButtonValue::ScanCode, keys.empty() ? record.ScanCode : 0);
        number(ButtonValue::ViewStyle, record.ViewStyle);
        text(ButtonValue::Keys, keys.c_str());
        // With no combination set, WriteToStore deletes the stored Keys value instead of writing
        // an empty one.
        out.removedWhenEmpty[indexOf(ButtonValue::Keys)] = true;
        // Every stored working folder stays but those set in the dialog.
        if ((folderButtons >> (button - 1)) & 1u) {
            // Button 3 has bit 2, so folderButtons = 4 includes its folder alone. For the others
            // CurrentDir is not present, and WriteToStore leaves the stored value as it is.
            text(ButtonValue::CurrentDir, record.CurrentDir);
        }
    }
    out.present[kSoundModeIndex] = true;
    out.number[kSoundModeIndex] = static_cast<DWORD>(soundMode);
}

// Changes only what the snapshot has: a field or sound mode that is not present keeps the caller's
// value, so the records must be filled beforehand. The snapshot's programs are not looked at.
void ToRecords(const Snapshot& snapshot, ButtonConfig (&records)[kButtonCount], int& soundMode) {
    for (int index = 0; index < kSoundModeIndex; ++index) {
        if (!snapshot.present[index]) {
            continue;
        }
        ButtonConfig& record = records[index / kValuesPerButton];
        const int number = static_cast<int>(snapshot.number[index]);
        // Set by the text cases only; the number cases are finished within the switch.
        wchar_t* text = nullptr;
        switch (static_cast<ButtonValue>(index % kValuesPerButton)) {
        case ButtonValue::EnableButton: record.EnableButton = number; break;
        case ButtonValue::EnableAction: record.EnableAction = number; break;
        case ButtonValue::ScanCode: record.ScanCode = number; break;
        case ButtonValue::ViewStyle: record.ViewStyle = number; break;
        case ButtonValue::Program: text = record.Program; break;
        case ButtonValue::CmdLine: text = record.CmdLine; break;
        case ButtonValue::Explanation: text = record.Explanation; break;
        case ButtonValue::CurrentDir: text = record.CurrentDir; break;
        case ButtonValue::Keys: text = record.Keys; break;
        }
        if (text) {
            // A text longer than the field is cut to kTextChars - 1 characters, which leaves room
            // for the terminator even if the snapshot was never checked.
            const size_t length = snapshot.text[index].size() < static_cast<size_t>(kTextChars - 1)
                                      ? snapshot.text[index].size()
                                      : static_cast<size_t>(kTextChars - 1);
            wmemcpy(text, snapshot.text[index].c_str(), length);
            text[length] = L'\0';
        }
    }
    if (snapshot.present[kSoundModeIndex]) {
        soundMode = static_cast<int>(snapshot.number[kSoundModeIndex]);
    }
}

namespace {

// One key's known values (`programOnly`: those of a program's key) as the store holds them; false when
// the key exists but cannot be read.
bool ReadValues(const CButtonStore& store, Values& out, bool programOnly) {
    // Resets the values only. When a Snapshot is passed in, its programs are untouched, so
    // FromStore clears the whole Snapshot itself.
    out = Values();
    wchar_t name[kTextChars];
    for (int index = 0; index < kValueCount; ++index) {
        if (programOnly && !IsProgramValue(index)) {
            continue;
        }
        ValueName(index, name);
        StoredValue stored;
        const CButtonStore::StoredRead read = store.ReadStoredValue(name, stored);
        // An error ends the read with nothing kept, so a partial result cannot pass for the key's
        // full settings. Missing or unusable values are merely skipped.
        if (read == CButtonStore::StoredRead::Failed) {
            out = Values();
            return false;
        }
        // A value too large to read is one that an import would refuse: left out like the others.
        if (read == CButtonStore::StoredRead::TooLarge || !stored.exists) {
            continue;
        }
        if (RuleOf(index).kind == Kind::Number) {
            // The size is tested as well as the type, so the copy below has all the bytes it
            // reads.
            if (stored.type != REG_DWORD || stored.data.size() != sizeof(DWORD)) {
                continue;
            }
            DWORD number = 0;
            memcpy(&number, stored.data.data(), sizeof number);
            out.number[index] = number;
        } else {
            // The type is not kept in Values, so AppendKey writes any of the three as a plain
            // text.
            if (stored.type != REG_SZ && stored.type != REG_EXPAND_SZ && stored.type != REG_MULTI_SZ) {
                continue;
            }
            // As the store reads it: up to the first terminator (the first text of a REG_MULTI_SZ).
            std::wstring text;
            for (size_t i = 0; i + 1 < stored.data.size(); i += 2) {
                const wchar_t c = static_cast<wchar_t>(stored.data[i] | (stored.data[i + 1] << 8));
                if (c == L'\0') break;
                text.push_back(c);
            }
            out.text[index] = text;
        }
        // A stored value that breaks its rule is left out, so an export does not contain something
        // that Parse would refuse.
        out.present[index] = CheckValue(index, out) == Result::Done;
    }
    return true;
}

// Every present value of `values` passes CheckValue, and in a program's key is one that may be there.
Result CheckValues(const Values& values, bool programOnly, Problem& at) {
    wchar_t name[kTextChars];
    for (int index = 0; index < kValueCount; ++index) {
        if (!values.present[index]) continue;
        const Result checked = programOnly && !IsProgramValue(index) ? Result::UnknownValue : CheckValue(index, values);
        if (checked != Result::Done) {
            // Names the first value that fails; the rest are not looked at.
            ValueName(index, name);
            at.value = name;
            return checked;
        }
    }
    return Result::Done;
}

// A key the import writes: its store, the values it will hold, and what it found.
struct KeyToWrite {
    // Not owned. WriteToStore holds the stores of the programs, and `values` and `program` point
    // into its snapshot or its locals.
    CButtonStore* store;
    const Values* values;
    // What the registry held, by value index. Only the entries of values that the write may touch
    // are read in; the others stay at their defaults.
    std::vector<StoredValue> before;
    bool existed = true;
    ProgramValues::Write write = ProgramValues::Write::Merge;
    // The program's key as given (null for the settings key and the programs key).
    const ProgramValues* program = nullptr;
    // False for the settings key and the programs key, which have no `program`. In a program's
    // key, values that do not belong there are not deleted.
    bool RemovesMissing(int index) const { return program && program->RemovesMissing(index) && IsProgramValue(index); }
};

}  // namespace

// Reads each program's known values; a key without any is still listed. No programs key means no
// programs, which is not an error, and one unreadable program empties the whole list.
Result ProgramsFromStore(CButtonStore& store, const wchar_t* programsKey, std::vector<ProgramValues>& out) {
    out.clear();
    if (!programsKey || !programsKey[0]) {
        return Result::Done;
    }
    std::vector<std::wstring> names;
    switch (ListProgramKeys(programsKey, names)) {
    case ProgramKeyListing::Listed: break;
    case ProgramKeyListing::TooMany: return Result::TooManyStoredPrograms;
    case ProgramKeyListing::Failed: return Result::ReadFailed;
    }
    for (const std::wstring& name : names) {
        const std::unique_ptr<CButtonStore> program = store.StoreFor(ProgramKeyPath(programsKey, name.c_str()).c_str());
        ProgramValues values{name, Values()};
        if (!program || !ReadValues(*program, values.values, true)) {
            out.clear();
            return Result::ReadFailed;
        }
        out.push_back(std::move(values));
    }
    return Result::Done;
}

// Lays `from` over `into`: a value present in `from` wins, and one that is missing there keeps
// what `into` had. For a known program only the values are taken over, while `write`,
// `wholeButtons` and the spelling of the name stay; a new program is copied whole.
void MergePrograms(std::vector<ProgramValues>& into, const std::vector<ProgramValues>& from) {
    for (const ProgramValues& program : from) {
        ProgramValues* same = nullptr;
        for (ProgramValues& known : into) {
            if (EqualNoCase(known.name.c_str(), known.name.size(), program.name.c_str(), program.name.size())) {
                same = &known;
                break;
            }
        }
        if (!same) {
            into.push_back(program);
            continue;
        }
        for (int index = 0; index < kValueCount; ++index) {
            if (program.values.present[index]) {
                same->values.present[index] = true;
                same->values.number[index] = program.values.number[index];
                same->values.text[index] = program.values.text[index];
                same->values.removedWhenEmpty[index] = program.values.removedWhenEmpty[index];
            }
        }
    }
}

Result FromStore(CButtonStore& store, Snapshot& out, const wchar_t* programsKey) {
    out = Snapshot();
    if (!ReadValues(store, out, false)) {
        out = Snapshot();
        return Result::ReadFailed;
    }
    const Result programs = ProgramsFromStore(store, programsKey, out.programs);
    if (programs != Result::Done) {
        out = Snapshot();
        return programs;
    }
    // A program without values counts here too, as it does in Parse.
    return out.Count() > 0 || !out.programs.empty() ? Result::Done : Result::NoSettings;
}

namespace {

// How many programs' keys there are below `programsKey` once `programs` is written: those stored that it
// does not remove, and those it adds. TooManyStoredPrograms or ReadFailed when the stored ones cannot
// all be listed.
Result CountProgramsAfter(const wchar_t* programsKey, const std::vector<ProgramValues>& programs, size_t& count) {
    count = 0;
    std::vector<std::wstring> stored;
    switch (ListProgramKeys(programsKey, stored)) {
    case ProgramKeyListing::Listed: break;
    case ProgramKeyListing::TooMany: return Result::TooManyStoredPrograms;
    case ProgramKeyListing::Failed: return Result::ReadFailed;
    }
    // Finds a program in the list to be written, without regard to case; null means the write does
    // not concern it.
    const auto find = [&](const std::wstring& name) -> const ProgramValues* {
        for (const ProgramValues& program : programs) {
            if (EqualNoCase(program.name.c_str(), program.name.size(), name.c_str(), name.size())) {
                return &program;
            }
        }
        return nullptr;
    };
    for (const std::wstring& name : stored) {
        const ProgramValues* written = find(name);
        // With A, B and C stored, and a write that removes B, changes C and adds D, this loop
        // counts A and C, and the next one adds D: 3.
        count += !written || written->write != ProgramValues::Write::Remove ? 1 : 0;
    }
    for (const ProgramValues& program : programs) {
        if (program.write == ProgramValues::Write::Remove) {
            continue;
        }
        // A program already stored was counted above. The names in `programs` must differ from
        // each other, or a new one would count twice; WriteToStore checks that before it calls.
        bool isStored = false;
        for (const std::wstring& name : stored) {
            isStored = isStored || EqualNoCase(program.name.c_str(), program.name.size(), name.c_str(), name.size());
        }
        count += isStored ? 0 : 1;
    }
    return Result::Done;
}

}  // namespace

// Works in stages: check the snapshot, read what is there, write, and finally remove emptied keys.
// Up to the writing stage a failure leaves the registry unchanged; during it, undo puts the old
// state back. `settingsValues` can switch off the check of the settings key's values, but not that
// of the programs.
Result WriteToStore(CButtonStore& store, const Snapshot& snapshot, Problem* where, const wchar_t* programsKey,
                    SettingsValues settingsValues) {
    Problem local;
    Problem& at = where ? *where : local;
    at = Problem();
    // Everything is checked before anything is written.
    Result checked = settingsValues == SettingsValues::Checked ? CheckValues(snapshot, false, at) : Result::Done;
    if (checked != Result::Done) {
        return checked;
    }
    if (!snapshot.programs.empty() && (!programsKey || !programsKey[0])) {
        return Result::OtherKey;
    }
    for (size_t i = 0; i < snapshot.programs.size(); ++i) {
        const ProgramValues& program = snapshot.programs[i];
        if (!IsProgramKeyName(program.name.c_str())) {
            at.value = program.name;
            return Result::OtherKey;
        }
        // Names that differ only in case are one registry key, so two entries would write to the
        // same place.
        for (size_t j = 0; j < i; ++j) {
            const std::wstring& other = snapshot.programs[j].name;
            if (EqualNoCase(other.c_str(), other.size(), program.name.c_str(), program.name.size())) {
                at.value = program.name;
                return Result::Malformed;
            }
        }
        checked = CheckValues(program.values, true, at);
        if (checked != Result::Done) {
            return checked;
        }
    }
    // A snapshot with programs only is accepted; the settings key then has nothing to write.
    if (snapshot.Count() == 0 && snapshot.programs.empty()) {
        return Result::NoSettings;
    }
    if (!snapshot.programs.empty()) {
        size_t after = 0;
        const Result counted = CountProgramsAfter(programsKey, snapshot.programs, after);
        if (counted != Result::Done) {
            return counted;
        }
        // Counts the keys as they would be afterwards, so a write that removes one program and
        // adds another passes even when the store is full.
        if (after > static_cast<size_t>(kMaxProgramKeys)) {
            return Result::TooManyPrograms;
        }
    }

    // The keys in the order they are written: the settings key, the programs key (unless every program's
    // key goes), each program's.
    std::vector<std::unique_ptr<CButtonStore>> owned;
    std::vector<KeyToWrite> keys;
    // The settings key has to be the first entry, as the test for `k != 0` below depends on it.
    keys.push_back(KeyToWrite{&store, &snapshot, {}, true});
    // The programs key has no values of its own. This empty set must live as long as `keys`, which
    // points to it.
    const Values none;
    bool keepsAProgram = false;
    for (const ProgramValues& program : snapshot.programs) {
        keepsAProgram = keepsAProgram || program.write != ProgramValues::Write::Remove;
    }
    if (keepsAProgram) {
        // `keys` holds plain pointers into `owned`. When the vector grows, only the unique_ptrs
        // move and the stores stay where they are, so the pointers remain valid.
        owned.push_back(store.StoreFor(programsKey));
        keys.push_back(KeyToWrite{owned.back().get(), &none, {}, true});
    }
    for (const ProgramValues& program : snapshot.programs) {
        owned.push_back(store.StoreFor(ProgramKeyPath(programsKey, program.name.c_str()).c_str()));
        keys.push_back(KeyToWrite{owned.back().get(), &program.values, {}, true, program.write, &program});
    }
    // What each write replaces, and which keys exist, read before the first write.
    wchar_t name[kTextChars];
    for (KeyToWrite& key : keys) {
        if (!key.store) {
            return Result::ReadFailed;
        }
        // Stores whether the key is already there, which later decides whether undo removes it.
        if (key.store->KeyExists(key.existed) != CButtonStore::StoredRead::Read) {
            return Result::ReadFailed;
        }
        key.before.resize(kValueCount);
        for (int index = 0; index < kValueCount; ++index) {
            // Only values that may be written or deleted are read, so trouble with an unrelated
            // value does not stop the write.
            if (!key.values->present[index] && !key.RemovesMissing(index)) continue;
            ValueName(index, name);
            // A value too large to read could not be put back after a failed write: nothing is written.
            if (key.store->ReadStoredValue(name, key.before[index]) != CButtonStore::StoredRead::Read) {
                at.value = name;
                return Result::ReadFailed;
            }
        }
    }
    // Written in order; on a failure every value touched so far is put back, last first, and then every
    // key the import made is removed, the programs' before the programs key.
    std::vector<std::pair<size_t, int>> touched;
    const auto undo = [&]() {
        bool restored = true;
        for (auto it = touched.rbegin(); it != touched.rend(); ++it) {
            KeyToWrite& key = keys[it->first];
            wchar_t touchedName[kTextChars];
            ValueName(it->second, touchedName);
            // The restore comes before `&& restored`, so it still runs after an earlier one failed
            // and as much as possible is put back.
            restored = key.store->RestoreStoredValue(touchedName, key.before[it->second]) && restored;
        }
        // The keys go after their values, since only an empty key is removed. Going backwards
        // takes the programs' keys before the programs key that contains them.
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
            if (!it->existed) {
                restored = it->store->RemoveEmptyKey() && restored;
            }
        }
        // RegistryWriteFailed means that the old state is back; RestoreFailed means that some of
        // it is not.
        return restored ? Result::RegistryWriteFailed : Result::RestoreFailed;
    };
    std::vector<CButtonStore*> removedKeys;
    for (size_t k = 0; k < keys.size(); ++k) {
        KeyToWrite& key = keys[k];
        const bool removes = key.write == ProgramValues::Write::Remove;
        // The program has no key, so there is nothing to remove.
        if (removes && !key.existed) {
            continue;
        }
        // A program's key without values is written too: it names a program without a button of its own.
        if (!removes && key.values->Count() == 0 && !key.existed && k != 0 && !key.store->CreateKey()) {
            // The key itself could not be made, so no value is named.
            at.value.clear();
            return undo();
        }
        for (int index = 0; index < kValueCount; ++index) {
            const bool present = key.values->present[index] && !removes;
            const bool writes = present && !key.values->IsRemovedWhenEmpty(index);
            // An empty Keys marked for removal is deleted if the registry has one and skipped if
            // not. A value the snapshot lacks is deleted only where RemovesMissing says so, which
            // under Remove covers all the program values.
            const bool deletes = !writes && (present || key.RemovesMissing(index)) && key.before[index].exists;
            if (!writes && !deletes) continue;
            ValueName(index, name);
            // Recorded before the attempt, so that a write which fails halfway is put back too.
            touched.emplace_back(k, index);
            bool done = false;
            if (deletes) {
                // A default StoredValue stands for a value that does not exist, so restoring it
                // deletes the stored one.
                done = key.store->RestoreStoredValue(name, StoredValue());
            } else if (RuleOf(index).kind == Kind::Number) {
                done = key.store->WriteButtonDword(name, key.values->number[index]);
            } else {
                done = key.store->WriteButtonString(name, key.values->text[index].c_str());
            }
            if (!done) {
                at.value = name;
                return undo();
            }
        }
        if (removes) {
            // The emptied key is kept for now: if a later key fails, undo still has to put its
            // values back.
            removedKeys.push_back(key.store);
        }
    }
    // Last, the keys whose values all went; one that holds something of another kind stays, without any
    // button of its own.
    for (CButtonStore* removed : removedKeys) {
        // No write can fail any more, so undo is no longer needed. The result is ignored, because
        // a key that stays behind does not make the import fail.
        removed->RemoveEmptyKey();
    }
    return Result::Done;
}

// Gives the text key of the message for a result. Null means there is nothing to show, as for
// Done, so callers must expect it.
const wchar_t* MessageKey(Result result) {
    switch (result) {
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // out a new Result without a message.
    case Result::Done: return nullptr;
    case Result::Usage: return textkey::kMsgTransferUsage;
    case Result::FileNotFound: return textkey::kMsgTransferFileNotFound;
    case Result::FileEmpty: return textkey::kMsgTransferFileEmpty;
    case Result::FileTooLarge: return textkey::kMsgTransferFileTooLarge;
    case Result::NotRegistryScript: return textkey::kMsgTransferNotRegistryScript;
    case Result::Malformed: return textkey::kMsgTransferMalformed;
    case Result::OtherKey: return textkey::kMsgTransferOtherKey;
    case Result::UnknownValue: return textkey::kMsgTransferUnknownValue;
    case Result::WrongType: return textkey::kMsgTransferWrongType;
    case Result::BadValue: return textkey::kMsgTransferBadValue;
    case Result::EmbeddedNul: return textkey::kMsgTransferEmbeddedNul;
    case Result::DuplicateValue: return textkey::kMsgTransferDuplicateValue;
    case Result::NoSettings: return textkey::kMsgTransferNoSettings;
    case Result::ReadFailed: return textkey::kMsgTransferReadFailed;
    case Result::WriteFileFailed: return textkey::kMsgTransferWriteFileFailed;
    case Result::RegistryWriteFailed: return textkey::kMsgTransferRegistryWriteFailed;
    case Result::RestoreFailed: return textkey::kMsgTransferRestoreFailed;
    case Result::SettingsOpen: return textkey::kMsgTransferSettingsOpen;
    case Result::BadKeyCombination: return textkey::kMsgTransferBadKeyCombination;
    case Result::TooManyPrograms: return textkey::kMsgTransferTooManyPrograms;
    case Result::TooManyStoredPrograms: return textkey::kMsgTransferTooManyStoredPrograms;
    }
    return nullptr;
}

}  // namespace transfer
