// What reading a settings file costs in memory (transfer::Parse), measured by the program's own operator
// new, which counts the bytes it holds and their peak. A program of its own: the count replaces the
// allocator of everything in it.
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "SettingsTransfer.h"

namespace {

std::atomic<long long> g_held{0};
std::atomic<long long> g_peak{0};

void Held(long long change) {
    const long long now = g_held += change;
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

}  // namespace

void* operator new(size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block) {
        throw std::bad_alloc();
    }
    Held(static_cast<long long>(_msize(block)));
    return block;
}

void operator delete(void* block) noexcept {
    if (block) {
        Held(-static_cast<long long>(_msize(block)));
        std::free(block);
    }
}

void operator delete(void* block, size_t) noexcept { operator delete(block); }

namespace {

using transfer::Result;

std::vector<BYTE> Utf16(const std::wstring& text) {
    std::vector<BYTE> bytes = {0xFF, 0xFE};
    bytes.reserve(2 + 2 * text.size());
    for (wchar_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    return bytes;
}

// `unit` repeated after `head` for as long as the file stays within the largest size read.
std::vector<BYTE> FileOf(const std::wstring& head, const std::wstring& unit) {
    std::wstring text = head;
    const size_t most = (transfer::kMaxFileBytes - 2) / 2;
    while (text.size() + unit.size() <= most) {
        text += unit;
    }
    return Utf16(text);
}

// A file of millions of short lines is walked a line at a time: Parse holds less than the file itself,
// however many lines it has (it once held every line at once, some 40 bytes for each of 8 million);
// a file of one long line holds a few copies of that line. The header is looked at first.
TEST(ParseMemory, StaysWithinTheFilesSizeWhateverItsLines) {
    const std::wstring header = L"Windows Registry Editor Version 5.00\r\n";
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
        Result expected;
        long long filesAllowed;  // what Parse may hold beyond what it gives, in sizes of the file
    } cases[] = {
        {"the header, then line breaks", FileOf(header, L"\r\n"), Result::NoSettings, 1},
        {"no header, line breaks", FileOf(L"", L"\n"), Result::NotRegistryScript, 1},
        {"another header, then line breaks", FileOf(L"REGEDIT4\r\n", L"\r\n"), Result::NotRegistryScript, 1},
        {"the header, then comments", FileOf(header, L";\r\n"), Result::NoSettings, 1},
        {"the header, then one comment of millions of characters", FileOf(header + L";", L"x"), Result::NoSettings,
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.bytes.size(), static_cast<size_t>(transfer::kMaxFileBytes));
        ASSERT_GT(c.bytes.size(), static_cast<size_t>(transfer::kMaxFileBytes) - 8);
        transfer::Snapshot read;
        const long long before = g_held.load();
        g_peak = before;
        EXPECT_EQ(transfer::Parse(c.bytes.data(), c.bytes.size(), read), c.expected);
        const long long beyond = g_peak.load() - before;
        EXPECT_LT(beyond, c.filesAllowed * static_cast<long long>(c.bytes.size()))
            << "held at most " << beyond << " bytes for a file of " << c.bytes.size();
        EXPECT_EQ(g_held.load(), before) << "all given back";
    }
}

// The count sees what is held: a check that cannot fail would pass the test above too.
TEST(ParseMemory, TheCountSeesABlockHeldAndGivenBack) {
    const long long before = g_held.load();
    g_peak = before;
    {
        std::vector<BYTE> block(1 << 20);
        block[0] = 1;
        EXPECT_GE(g_held.load() - before, 1 << 20);
    }
    EXPECT_GE(g_peak.load() - before, 1 << 20);
    EXPECT_EQ(g_held.load(), before);
}

}  // namespace
