#include "CcException.h"
#include "CcString.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

namespace {

// Opens the protected allocation step so its capacity rounding can be checked directly.
class BlockProbe : public CcString {
public:
    using CcString::AllocBuffer;
};

std::wstring Repeat(wchar_t c, int count) { return std::wstring(static_cast<size_t>(count), c); }

// Every string must keep a terminator at index length, whatever happened before.
void ExpectText(const CcString& s, const std::wstring& expected) {
    ASSERT_NE(s.GetString(), nullptr);
    EXPECT_EQ(s.GetLength(), static_cast<int>(expected.size()));
    EXPECT_EQ(s.IsEmpty(), expected.empty());
    EXPECT_EQ(std::wstring(s.GetString()), expected);
    EXPECT_EQ(s.GetString()[s.GetLength()], L'\0');
}

TEST(CcStringTest, EmptyStrings) {
    struct {
        const char* name;
        CcString (*make)();
        LONG refs;
        int capacity;
    } const tests[] = {
        {"default", [] { return CcString(); }, -1, 0},
        {"from null", [] { return CcString(nullptr); }, -1, 0},
        {"from empty text", [] { return CcString(L""); }, -1, 0},
        {"copy of empty", [] { CcString empty; return CcString(empty); }, -1, 0},
        {"null assigned to fresh", [] { CcString s; s.Assign(nullptr); return s; }, -1, 0},
        // A private block is kept when an empty text is assigned to it.
        {"null assigned to private text",
         [] { CcString s(L"abc"); s.Assign(nullptr); return s; }, 1, 64},
        {"empty string assigned to private text",
         [] { CcString s(L"abc"); s.Assign(CcString()); return s; }, 1, 64},
        {"empty string assigned to shared text",
         [] {
             CcString s(L"abc");
             CcString other(s);
             s.Assign(CcString());
             return s;
         },
         -1, 0},
        {"zero characters assigned", [] { CcString s(L"abc"); s.Assign(0, L"xyz"); return s; }, 1, 64},
    };
    for (const auto& test : tests) {
        SCOPED_TRACE(test.name);
        CcString s = test.make();
        ExpectText(s, L"");
        EXPECT_EQ(s.GetRefCount(), test.refs);
        EXPECT_EQ(s.GetCapacity(), test.capacity);
    }
}

TEST(CcStringTest, CountsSixteenBitCharacters) {
    // Three Japanese characters, then U+1F600 as its surrogate pair: lengths and positions count
    // UTF-16 code units, so the emoji is two of them.
    CcString s(L"\u30dc\u30bf\u30f3\xD83D\xDE00");
    EXPECT_EQ(s.GetLength(), 5);
    ExpectText(s.Left(3), L"\u30dc\u30bf\u30f3");
    ExpectText(s.Right(2), L"\xD83D\xDE00");
    s.Append(1, L"\u00e9");
    ExpectText(s, L"\u30dc\u30bf\u30f3\xD83D\xDE00\u00e9");
    CcStringPath path(L"C:\\\u30c4\u30fc\u30eb\\\u30e1\u30e2.txt");
    ExpectText(path.GetFileTitle(), L"\u30e1\u30e2");
    ExpectText(path.GetDirectory(), L"C:\\\u30c4\u30fc\u30eb");
}

TEST(CcStringTest, EmptyStringsShareTheUncountedBlock) {
    CcString first;
    CcString second(L"");
    EXPECT_EQ(first.GetString(), second.GetString());
    CcString copy(first);
    CcString assigned;
    assigned = first;
    EXPECT_EQ(copy.GetString(), first.GetString());
    EXPECT_EQ(assigned.GetString(), first.GetString());
    EXPECT_EQ(first.GetRefCount(), -1);
}

TEST(CcStringTest, ConstructionRoundsCapacity) {
    struct {
        int length;
        int capacity;
    } const tests[] = {
        {1, 64}, {64, 64}, {65, 128}, {128, 128}, {129, 256}, {256, 256}, {257, 512}, {512, 512},
        {513, 513}, {600, 600},
    };
    for (const auto& test : tests) {
        SCOPED_TRACE(test.length);
        const std::wstring text = Repeat(L'x', test.length);
        CcString s(text.c_str());
        ExpectText(s, text);
        EXPECT_EQ(s.GetCapacity(), test.capacity);
        EXPECT_EQ(s.GetRefCount(), 1);
    }
}

TEST(CcStringTest, AllocBufferSizes) {
    struct {
        int length;
        int capacity;
    } const tests[] = {
        {1, 64}, {63, 64}, {64, 64}, {65, 128}, {200, 256}, {511, 512}, {512, 512}, {513, 513}, {600, 600},
    };
    for (const auto& test : tests) {
        SCOPED_TRACE(test.length);
        BlockProbe s;
        s.AllocBuffer(test.length);
        EXPECT_EQ(s.GetLength(), test.length);
        EXPECT_EQ(s.GetCapacity(), test.capacity);
        EXPECT_EQ(s.GetRefCount(), 1);
        EXPECT_EQ(s.GetString()[test.length], L'\0');
        // The whole capacity is usable: 12 + 2 * (capacity + 1) bytes were asked for.
        EXPECT_GE(HeapSize(GetProcessHeap(), 0, reinterpret_cast<const char*>(s.GetString()) - 12),
                  static_cast<SIZE_T>(12 + 2 * (test.capacity + 1)));
    }

    BlockProbe empty;
    empty.AllocBuffer(0);
    EXPECT_EQ(empty.GetRefCount(), -1);
    EXPECT_EQ(empty.GetString(), CcString().GetString());
}

TEST(CcStringTest, CopySharesBlock) {
    CcString original(L"0123456789");
    {
        CcString copy(original);
        EXPECT_EQ(copy.GetString(), original.GetString());
        EXPECT_EQ(original.GetRefCount(), 2);
        CcString assigned;
        assigned = copy;
        EXPECT_EQ(assigned.GetString(), original.GetString());
        EXPECT_EQ(original.GetRefCount(), 3);
    }
    EXPECT_EQ(original.GetRefCount(), 1);
    ExpectText(original, L"0123456789");
}

TEST(CcStringTest, ChangingACopyLeavesTheOriginal) {
    struct {
        const char* name;
        void (*change)(CcString&);
        const wchar_t* changed;
    } const tests[] = {
        {"Append", [](CcString& s) { s.Append(L"!"); }, L"0123456789!"},
        {"Assign length", [](CcString& s) { s.Assign(3, L"abcdef"); }, L"abc"},
        {"Assign text", [](CcString& s) { s.Assign(L"xyz"); }, L"xyz"},
        {"GetBuffer", [](CcString& s) { s.GetBuffer(5)[0] = L'X'; }, L"X123456789"},
        {"ReleaseBuffer", [](CcString& s) { s.ReleaseBuffer(); }, L"0123456789"},
        {"TrimLeft", [](CcString& s) { s.TrimLeft(); }, L"0123456789"},
    };
    for (const auto& test : tests) {
        SCOPED_TRACE(test.name);
        CcString original(L"0123456789");
        const wchar_t* originalChars = original.GetString();
        CcString copy(original);
        ASSERT_EQ(original.GetRefCount(), 2);

        test.change(copy);

        ExpectText(copy, test.changed);
        EXPECT_NE(copy.GetString(), originalChars);
        EXPECT_EQ(copy.GetRefCount(), 1);
        EXPECT_EQ(original.GetString(), originalChars);
        EXPECT_EQ(original.GetRefCount(), 1);
        ExpectText(original, L"0123456789");
    }
}

TEST(CcStringTest, AssignString) {
    CcString text(L"shared");
    CcString sharing(text);

    text = text;
    EXPECT_EQ(text.GetRefCount(), 2);
    ExpectText(text, L"shared");

    sharing = text;
    text.Assign(sharing);
    EXPECT_EQ(text.GetString(), sharing.GetString());
    EXPECT_EQ(text.GetRefCount(), 2);

    // The target drops its own block for the source's one.
    CcString other(L"other");
    other = text;
    EXPECT_EQ(other.GetString(), text.GetString());
    EXPECT_EQ(text.GetRefCount(), 3);
    ExpectText(other, L"shared");
}

TEST(CcStringTest, AssignCharactersReusesPrivateBlock) {
    struct {
        const wchar_t* initial;
        int length;
        const wchar_t* chars;
        const wchar_t* expected;
        bool sameBlock;
    } const tests[] = {
        {L"a longer text", 5, L"short", L"short", true},
        {L"abc", 3, L"xyzuvw", L"xyz", true},
        {L"abc", 64, L"1234567890123456789012345678901234567890123456789012345678901234",
         L"1234567890123456789012345678901234567890123456789012345678901234", true},
        {L"abc", 65, L"12345678901234567890123456789012345678901234567890123456789012345",
         L"12345678901234567890123456789012345678901234567890123456789012345", false},
        {L"", 2, L"ab", L"ab", false},
    };
    for (const auto& test : tests) {
        SCOPED_TRACE(test.expected);
        CcString s(test.initial);
        const wchar_t* before = s.GetString();
        s.Assign(test.length, test.chars);
        ExpectText(s, test.expected);
        EXPECT_EQ(s.GetString() == before, test.sameBlock);
        EXPECT_EQ(s.GetRefCount(), 1);
    }
}

TEST(CcStringTest, AssignFromOwnText) {
    CcString s(L"abcdef");
    s.Assign(3, s.GetString() + 2);
    ExpectText(s, L"cde");

    // With a shared block the text is copied out before the block is released.
    CcString t(L"abcdef");
    CcString copy(t);
    t.Assign(4, t.GetString() + 1);
    ExpectText(t, L"bcde");
    ExpectText(copy, L"abcdef");
}

TEST(CcStringTest, Append) {
    struct {
        const wchar_t* initial;
        int length;
        const wchar_t* chars;
        const wchar_t* expected;
    } const tests[] = {
        {L"abc", 3, L"def", L"abcdef"},
        {L"abc", 2, L"defg", L"abcde"},
        {L"abc", 0, L"def", L"abc"},
        {L"abc", 0, nullptr, L"abc"},
        {L"", 3, L"def", L"def"},
        {L"", 0, nullptr, L""},
    };
    for (const auto& test : tests) {
        SCOPED_TRACE(test.expected);
        CcString s(test.initial);
        s.Append(test.length, test.chars);
        ExpectText(s, test.expected);
    }

    CcString fromText(L"abc");
    fromText.Append(L"de");
    fromText.Append(nullptr);
    fromText.Append(L"");
    ExpectText(fromText, L"abcde");
}

TEST(CcStringTest, AppendFillsCapacityBeforeGrowing) {
    const std::wstring start = Repeat(L'a', 60);
    CcString s(start.c_str());
    const wchar_t* block = s.GetString();
    std::wstring expected = start;
    for (int i = 0; i < 4; ++i) {
        s.Append(1, L"b");
        expected += L'b';
        EXPECT_EQ(s.GetString(), block);
        EXPECT_EQ(s.GetCapacity(), 64);
    }
    ExpectText(s, expected);

    s.Append(1, L"c");
    expected += L'c';
    EXPECT_NE(s.GetString(), block);
    EXPECT_EQ(s.GetCapacity(), 128);
    EXPECT_EQ(s.GetRefCount(), 1);
    ExpectText(s, expected);
}

TEST(CcStringTest, AppendOwnText) {
    struct {
        int length;
        int capacity;
    } const tests[] = {
        {10, 64},  // fits in place
        {40, 128},  // needs a new block while the old one still holds the appended text
    };
    for (const auto& test : tests) {
        SCOPED_TRACE(test.length);
        std::wstring text;
        for (int i = 0; i < test.length; ++i) text += static_cast<wchar_t>(L'a' + i % 26);
        CcString s(text.c_str());
        s.Append(s.GetLength(), s.GetString());
        ExpectText(s, text + text);
        EXPECT_EQ(s.GetCapacity(), test.capacity);
    }
}

TEST(CcStringTest, GetBuffer) {
    struct {
        const wchar_t* initial;
        int minChars;
        int capacity;
        bool sameBlock;
    } const tests[] = {
        {L"abc", 0, 64, true},
        {L"abc", 64, 64, true},
        {L"abc", 65, 128, false},
        {L"abc", 512, 512, false},
        {L"abc", 600, 600, false},
        {L"", 10, 64, false},
    };
    for (const auto& test : tests) {
        SCOPED_TRACE(test.minChars);
        CcString s(test.initial);
        const wchar_t* before = s.GetString();
        wchar_t* buffer = s.GetBuffer(test.minChars);
        EXPECT_EQ(buffer, s.GetString());
        EXPECT_EQ(buffer == before, test.sameBlock);
        EXPECT_EQ(s.GetCapacity(), test.capacity);
        EXPECT_EQ(s.GetRefCount(), 1);
        // The text stays until the caller writes.
        ExpectText(s, test.initial);
    }
}

TEST(CcStringTest, ReleaseBuffer) {
    CcString s(L"abc");
    wchar_t* buffer = s.GetBuffer(20);
    wcscpy(buffer, L"new longer text");
    s.ReleaseBuffer();
    ExpectText(s, L"new longer text");

    buffer = s.GetBuffer(0);
    buffer[3] = L'\0';
    s.ReleaseBuffer();
    ExpectText(s, L"new");

    // A caller that fills the whole capacity without a terminator still gets a terminated text.
    buffer = s.GetBuffer(64);
    for (int i = 0; i < 64; ++i) buffer[i] = L'z';
    s.ReleaseBuffer();
    ExpectText(s, Repeat(L'z', 64));

    CcString empty;
    empty.ReleaseBuffer();
    ExpectText(empty, L"");
    EXPECT_EQ(empty.GetRefCount(), -1);
}

TEST(CcStringTest, ReleaseBufferOnSharedBlock) {
    CcString s(L"hello world");
    s.GetBuffer(0)[5] = L'\0';
    CcString other(s);
    const wchar_t* sharedChars = other.GetString();

    s.ReleaseBuffer();

    ExpectText(s, L"hello");
    EXPECT_NE(s.GetString(), sharedChars);
    EXPECT_EQ(s.GetRefCount(), 1);
    // The other holder keeps the block it had, with its length untouched.
    EXPECT_EQ(other.GetString(), sharedChars);
    EXPECT_EQ(other.GetLength(), 11);
    EXPECT_EQ(other.GetRefCount(), 1);
}

TEST(CcStringTest, GetBufferOnSharedBlock) {
    CcString s(L"abc");
    CcString other(s);
    wchar_t* buffer = s.GetBuffer(10);
    EXPECT_NE(buffer, other.GetString());
    wcscpy(buffer, L"changed");
    s.ReleaseBuffer();
    ExpectText(s, L"changed");
    ExpectText(other, L"abc");
    EXPECT_EQ(other.GetRefCount(), 1);
}

TEST(CcStringTest, TrimLeft) {
    struct {
        const wchar_t* initial;
        const wchar_t* expected;
    } const tests[] = {
        {L"  abc", L"abc"},
        {L"\t\r\n\v\f abc  ", L"abc  "},
        {L"abc def", L"abc def"},
        {L"   ", L""},
        {L"", L""},
    };
    for (const auto& test : tests) {
        SCOPED_TRACE(test.initial);
        CcString s(test.initial);
        const wchar_t* before = s.GetString();
        s.TrimLeft();
        ExpectText(s, test.expected);
        // Trimming works in place.
        EXPECT_EQ(s.GetString(), before);
    }
}

TEST(CcStringTest, LeftAndRight) {
    struct {
        int count;
        const wchar_t* left;
        const wchar_t* right;
        bool whole;
    } const tests[] = {
        {-3, L"", L"", false},
        {0, L"", L"", false},
        {1, L"h", L"o", false},
        {3, L"hel", L"llo", false},
        {5, L"hello", L"hello", true},
        {100, L"hello", L"hello", true},
    };
    const CcString text(L"hello");
    for (const auto& test : tests) {
        SCOPED_TRACE(test.count);
        const CcString left = text.Left(test.count);
        const CcString right = text.Right(test.count);
        ExpectText(left, test.left);
        ExpectText(right, test.right);
        // The whole string comes back as a copy that shares the block.
        EXPECT_EQ(left.GetString() == text.GetString(), test.whole);
        EXPECT_EQ(right.GetString() == text.GetString(), test.whole);
        if (test.whole) {
            EXPECT_EQ(text.GetRefCount(), 3);
        } else if (left.IsEmpty()) {
            EXPECT_EQ(left.GetRefCount(), -1);
        } else {
            EXPECT_EQ(left.GetRefCount(), 1);
        }
    }
    EXPECT_EQ(text.GetRefCount(), 1);
    ExpectText(text, L"hello");

    const CcString empty;
    ExpectText(empty.Left(2), L"");
    ExpectText(empty.Right(-1), L"");
}

TEST(CcStringTest, Concat) {
    struct {
        const wchar_t* first;
        const wchar_t* second;
        const wchar_t* expected;
    } const tests[] = {
        {L"\"", L"abc", L"\"abc"},
        {L"ab", L"cd", L"abcd"},
        {nullptr, L"cd", L"cd"},
        {L"ab", nullptr, L"ab"},
        {L"", L"", L""},
        {nullptr, nullptr, L""},
    };
    for (const auto& test : tests) {
        SCOPED_TRACE(test.expected);
        const CcString s = CcString::Concat(test.first, test.second);
        ExpectText(s, test.expected);
        EXPECT_EQ(s.GetRefCount(), s.IsEmpty() ? -1 : 1);
    }
}

TEST(CcStringTest, UnrepresentableSizesThrowAndKeepText) {
    struct {
        const char* name;
        void (*change)(CcString&);
    } const tests[] = {
        {"GetBuffer(INT_MAX)", [](CcString& s) { s.GetBuffer(INT_MAX); }},
        {"GetBuffer just past the limit", [](CcString& s) { s.GetBuffer((INT_MAX - 14) / 2 + 1); }},
        {"Assign(INT_MAX)", [](CcString& s) { s.Assign(INT_MAX, L"x"); }},
        {"Assign(-1)", [](CcString& s) { s.Assign(-1, L"x"); }},
        {"Append(-1)", [](CcString& s) { s.Append(-1, L"x"); }},
        {"Append overflowing the length", [](CcString& s) { s.Append(INT_MAX - 1, L"x"); }},
    };
    for (const auto& test : tests) {
        SCOPED_TRACE(test.name);
        for (bool shared : {false, true}) {
            SCOPED_TRACE(shared ? "shared block" : "private block");
            CcString s(L"old text");
            const wchar_t* before = s.GetString();
            CcString holder;
            if (shared) holder = s;

            EXPECT_THROW(test.change(s), CcExceptionMemory);

            EXPECT_EQ(s.GetString(), before);
            ExpectText(s, L"old text");
            EXPECT_EQ(s.GetRefCount(), shared ? 2 : 1);
        }
    }

    BlockProbe probe;
    EXPECT_THROW(probe.AllocBuffer(-1), CcExceptionMemory);
    EXPECT_THROW(probe.AllocBuffer(INT_MAX), CcExceptionMemory);
    ExpectText(probe, L"");
    EXPECT_EQ(probe.GetRefCount(), -1);
}

TEST(CcStringTest, CopiesOnManyThreads) {
    const CcString original(L"text shared by every thread");
    const wchar_t* chars = original.GetString();
    std::vector<std::thread> threads;
    std::vector<int> mismatches(8, 0);
    for (size_t t = 0; t < mismatches.size(); ++t) {
        threads.emplace_back([&original, chars, &mismatches, t] {
            for (int i = 0; i < 200000; ++i) {
                CcString copy(original);
                CcString second;
                second = copy;
                if (second.GetString() != chars) ++mismatches[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();

    for (int count : mismatches) EXPECT_EQ(count, 0);
    EXPECT_EQ(original.GetRefCount(), 1);
    ExpectText(original, L"text shared by every thread");
}

TEST(CcStringTest, CopyOnWriteOnManyThreads) {
    const CcString original(L"base");
    std::vector<std::thread> threads;
    std::vector<int> wrongTexts(8, 0);
    for (size_t t = 0; t < wrongTexts.size(); ++t) {
        threads.emplace_back([&original, &wrongTexts, t] {
            const wchar_t suffix[2] = {static_cast<wchar_t>(L'0' + t), L'\0'};
            const std::wstring expected = std::wstring(L"base") + suffix;
            for (int i = 0; i < 5000; ++i) {
                CcString copy(original);
                copy.Append(suffix);
                if (expected != copy.GetString()) ++wrongTexts[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();

    for (int count : wrongTexts) EXPECT_EQ(count, 0);
    EXPECT_EQ(original.GetRefCount(), 1);
    ExpectText(original, L"base");
}

}  // namespace
