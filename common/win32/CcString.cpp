#include "CcString.h"

#include "CcException.h"

#include <climits>
#include <cstddef>
#include <cwchar>
#include <cwctype>
#include <utility>

namespace {

// The one block every empty string points at. Its count of -1 marks it as never shared, never counted
// and never freed; its characters are the single terminator.
struct EmptyBlock {
    LONG refs;
    LONG length;
    LONG capacity;
    wchar_t terminator;
};
static_assert(offsetof(EmptyBlock, terminator) == 12, "the characters follow the 12-byte header");

EmptyBlock g_emptyBlock = {-1, 0, 0, L'\0'};

wchar_t* EmptyChars() { return &g_emptyBlock.terminator; }

// The largest length whose block size, 12 + 2 * (length + 1) bytes, still fits a 32-bit signed size.
constexpr int kMaxLength = (INT_MAX - 14) / 2;

int RoundedCapacity(int length) {
    if (length <= 64) return 64;
    if (length <= 128) return 128;
    if (length <= 256) return 256;
    if (length <= 512) return 512;
    return length;
}

// Lengths come from callers as int and from wcslen as size_t; anything that cannot become a block
// is reported the same way as a failed allocation.
int TextLength(const wchar_t* text) {
    if (!text) return 0;
    const size_t length = wcslen(text);
    if (length > static_cast<size_t>(kMaxLength)) throw CcExceptionMemory();
    return static_cast<int>(length);
}

int SumOfLengths(int first, int second) {
    if (first < 0 || second < 0 || second > kMaxLength - first) throw CcExceptionMemory();
    return first + second;
}

// wmemmove with a null source is undefined even for no characters, and callers pass null for "nothing".
void CopyChars(wchar_t* target, const wchar_t* source, int count) {
    if (count > 0) wmemmove(target, source, static_cast<size_t>(count));
}

}  // namespace

CcString::CcString() : m_chars(EmptyChars()) {}

CcString::CcString(const wchar_t* text) : m_chars(EmptyChars()) {
    const int length = TextLength(text);
    AllocBuffer(length);
    CopyChars(m_chars, text, length);
}

CcString::CcString(const CcString& other) : m_chars(EmptyChars()) {
    if (other.Header()->refs > 0) {
        InterlockedIncrement(&other.Header()->refs);
        m_chars = other.m_chars;
        return;
    }
    const int length = other.GetLength();
    AllocBuffer(length);
    CopyChars(m_chars, other.m_chars, length);
}

CcString::~CcString() { Release(); }

bool CcString::UsesEmptyBlock() const { return m_chars == EmptyChars(); }

void CcString::AllocBuffer(int n) {
    if (n < 0 || n > kMaxLength) throw CcExceptionMemory();
    if (n == 0) {
        Release();
        return;
    }
    const int capacity = RoundedCapacity(n);
    const SIZE_T bytes = sizeof(BlockHeader) + sizeof(wchar_t) * (static_cast<SIZE_T>(capacity) + 1);
    auto* header = static_cast<BlockHeader*>(HeapAlloc(GetProcessHeap(), 0, bytes));
    if (!header) throw CcExceptionMemory();
    header->refs = 1;
    header->length = n;
    header->capacity = capacity;
    wchar_t* chars = reinterpret_cast<wchar_t*>(header + 1);
    chars[n] = L'\0';
    // The old block goes only once the new one exists, so a failure leaves the string as it was.
    Release();
    m_chars = chars;
}

void CcString::Release() {
    if (UsesEmptyBlock()) return;
    BlockHeader* header = Header();
    m_chars = EmptyChars();
    if (InterlockedDecrement(&header->refs) <= 0) HeapFree(GetProcessHeap(), 0, header);
}

void CcString::MakePrivate() {
    if (Header()->refs <= 1) return;
    const int length = GetLength();
    CcString copy;
    copy.AllocBuffer(length);
    CopyChars(copy.m_chars, m_chars, length);
    // The copy's destructor drops this string's reference to the shared block.
    std::swap(m_chars, copy.m_chars);
}

void CcString::Assign(int length, const wchar_t* chars) {
    BlockHeader* header = Header();
    if (length < 0 || header->refs > 1 || header->capacity < length) {
        // The text may live in the block being replaced, so it is copied before that block goes.
        CcString fresh;
        fresh.AllocBuffer(length);
        CopyChars(fresh.m_chars, chars, length);
        std::swap(m_chars, fresh.m_chars);
        return;
    }
    // A private block that is large enough is kept, also for a shorter or empty text. The empty block
    // only ever gets here with length 0 and already holds that text.
    if (UsesEmptyBlock()) return;
    CopyChars(m_chars, chars, length);
    header->length = length;
    m_chars[length] = L'\0';
}

void CcString::Assign(const wchar_t* text) { Assign(TextLength(text), text); }

void CcString::Assign(const CcString& other) {
    if (m_chars == other.m_chars) return;
    if (other.Header()->refs <= 0 || (Header()->refs <= 0 && !UsesEmptyBlock())) {
        Assign(other.GetLength(), other.m_chars);
        return;
    }
    InterlockedIncrement(&other.Header()->refs);
    Release();
    m_chars = other.m_chars;
}

void CcString::Append(int length, const wchar_t* chars) {
    if (length == 0) return;
    const int oldLength = GetLength();
    const int newLength = SumOfLengths(oldLength, length);
    BlockHeader* header = Header();
    if (header->refs <= 1 && header->capacity >= newLength) {
        CopyChars(m_chars + oldLength, chars, length);
        header->length = newLength;
        m_chars[newLength] = L'\0';
        return;
    }
    // The old block stays alive until both parts are copied: the appended text may be its own.
    CcString fresh;
    fresh.AllocBuffer(newLength);
    CopyChars(fresh.m_chars, m_chars, oldLength);
    CopyChars(fresh.m_chars + oldLength, chars, length);
    std::swap(m_chars, fresh.m_chars);
}

void CcString::Append(const wchar_t* text) { Append(TextLength(text), text); }

wchar_t* CcString::GetBuffer(int minChars) {
    BlockHeader* header = Header();
    if (header->refs <= 1 && header->capacity >= minChars) return m_chars;
    const int oldLength = GetLength();
    const int size = minChars > oldLength ? minChars : oldLength;
    CcString fresh;
    fresh.AllocBuffer(size);
    if (size > 0) {
        CopyChars(fresh.m_chars, m_chars, oldLength + 1);
        fresh.Header()->length = oldLength;
    }
    std::swap(m_chars, fresh.m_chars);
    return m_chars;
}

void CcString::ReleaseBuffer() {
    MakePrivate();
    if (UsesEmptyBlock()) return;
    // Bounded by the capacity: a caller that filled the whole buffer may have left no terminator.
    const int length = static_cast<int>(wcsnlen(m_chars, static_cast<size_t>(GetCapacity())));
    Header()->length = length;
    m_chars[length] = L'\0';
}

void CcString::TrimLeft() {
    MakePrivate();
    const int length = GetLength();
    int skipped = 0;
    while (skipped < length && iswspace(m_chars[skipped])) ++skipped;
    if (skipped == 0) return;
    CopyChars(m_chars, m_chars + skipped, length - skipped + 1);
    Header()->length = length - skipped;
}

CcString CcString::Left(int count) const {
    if (count >= GetLength()) return *this;
    CcString result;
    if (count <= 0) return result;
    result.AllocBuffer(count);
    CopyChars(result.m_chars, m_chars, count);
    return result;
}

CcString CcString::Right(int count) const {
    if (count >= GetLength()) return *this;
    CcString result;
    if (count <= 0) return result;
    result.AllocBuffer(count);
    CopyChars(result.m_chars, m_chars + (GetLength() - count), count);
    return result;
}

CcString CcString::Concat(const wchar_t* first, const wchar_t* second) {
    const int firstLength = TextLength(first);
    const int secondLength = TextLength(second);
    CcString result;
    result.AllocBuffer(SumOfLengths(firstLength, secondLength));
    CopyChars(result.m_chars, first, firstLength);
    CopyChars(result.m_chars + firstLength, second, secondLength);
    return result;
}

namespace {

// Index of the last occurrence of c among the first length characters, or -1.
int LastIndexOf(const wchar_t* chars, int length, wchar_t c) {
    for (int i = length - 1; i >= 0; --i) {
        if (chars[i] == c) return i;
    }
    return -1;
}

int FirstIndexOf(const wchar_t* chars, int length, wchar_t c) {
    for (int i = 0; i < length; ++i) {
        if (chars[i] == c) return i;
    }
    return -1;
}

}  // namespace

CcStringPath CcStringPath::GetFileName() const {
    const int length = GetLength();
    int separator = LastIndexOf(GetString(), length, L'\\');
    if (separator < 0) separator = LastIndexOf(GetString(), length, L':');
    if (separator < 0) return *this;
    return Right(length - separator - 1);
}

CcStringPath CcStringPath::GetFileTitle() const {
    CcStringPath name = GetFileName();
    const int period = LastIndexOf(name.GetString(), name.GetLength(), L'.');
    if (period < 0) return name;
    return name.Left(period);
}

CcStringPath CcStringPath::GetDirectory() const {
    const int length = GetLength();
    const wchar_t* chars = GetString();
    if (length == 0) return CcStringPath();
    const int separator = LastIndexOf(chars, length, L'\\');
    if (separator < 0) {
        // "D:file" is relative to the current folder of drive D:, so the drive alone is its directory.
        const int colon = LastIndexOf(chars, length, L':');
        return colon < 0 ? CcStringPath() : CcStringPath(Left(colon + 1));
    }
    // Roots keep their backslash: "\", the "\\" that starts a network path, and "D:\".
    if (separator == 0) return Left(1);
    if (separator == 1 && chars[0] == L'\\') return Left(2);
    if (separator == 2 && chars[1] == L':') return Left(3);
    return Left(separator);
}

CcStringPath CcStringPath::Quote() const {
    CcStringPath quoted(*this);
    if (quoted.IsEmpty()) return quoted;
    if (FirstIndexOf(quoted.GetString(), quoted.GetLength(), L'"') != 0)
        quoted = Concat(L"\"", quoted.GetString());
    const int last = quoted.GetLength() - 1;
    if (LastIndexOf(quoted.GetString(), quoted.GetLength(), L'"') != last) quoted.Append(1, L"\"");
    return quoted;
}

int CcStringPath::AddBackslash() {
    const int length = GetLength();
    if (length == 0) return 0;
    if (GetString()[length - 1] != L'\\') Append(1, L"\\");
    return 1;
}
