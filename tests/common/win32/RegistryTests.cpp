#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CcRegistry.h"
#include "TestSupport.h"

using testsupport::TestRegistryKey;

namespace {

constexpr wchar_t kName[] = L"Value";
// Sentinel stored beside the value under test: it must survive every read.
constexpr wchar_t kNeighbour[] = L"Neighbour";

// How a value is stored before a read; kind None leaves it missing.
struct Stored {
    enum Kind { None, Raw } kind;
    DWORD type;
    std::wstring bytes;  // raw data, two bytes per character
    size_t byteCount;
};

Stored Missing() { return {Stored::None, REG_NONE, L"", 0}; }
Stored Dword(DWORD value) {
    return {Stored::Raw, REG_DWORD, std::wstring(reinterpret_cast<const wchar_t*>(&value), 2), 4};
}
Stored Text(DWORD type, const std::wstring& text) {  // with its terminator
    return {Stored::Raw, type, text + L'\0', (text.size() + 1) * 2};
}
Stored Bytes(DWORD type, size_t count) { return {Stored::Raw, type, std::wstring(8, L'\x0101'), count}; }

// A key of its own holding one value as `stored` describes, beside a neighbour value that every
// operation must leave alone, opened as the programs open it for reading.
struct KeyWithValue {
    explicit KeyWithValue(const Stored& stored) {
        key.SetDword(kNeighbour, 0xC0FFEE);
        if (stored.kind == Stored::Raw) {
            key.SetRaw(kName, stored.type, stored.bytes.data(), static_cast<DWORD>(stored.byteCount));
        }
        before = key.Get(kName);
        EXPECT_EQ(registry.Create(key.SubKey().c_str(), KEY_ALL_ACCESS), 1);
    }

    // Closes the wrapper's key and checks what it left stored.
    void ExpectUnchanged() {
        registry.Close();
        const TestRegistryKey::Value after = key.Get(kName);
        EXPECT_EQ(after.exists, before.exists);
        EXPECT_EQ(after.type, before.type);
        EXPECT_EQ(after.data, before.data);
        EXPECT_EQ(key.Get(kNeighbour).AsDword(), 0xC0FFEEu);
    }
    void ExpectMarker(DWORD type, const std::vector<unsigned char>& data) {
        registry.Close();
        const TestRegistryKey::Value after = key.Get(kName);
        EXPECT_EQ(after.type, type);
        EXPECT_EQ(after.data, data);
        EXPECT_EQ(key.Get(kNeighbour).AsDword(), 0xC0FFEEu);
    }

    TestRegistryKey key;
    TestRegistryKey::Value before;
    CcRegistry registry;
};

const std::vector<unsigned char> kDwordMarker = {255, 0, 0, 0};
const std::vector<unsigned char> kStringMarker = {'E', 0, 'r', 0, 'r', 0, 0, 0};

class RegistryTest : public testing::Test {
protected:
    TestRegistryKey m_key;
};

TEST_F(RegistryTest, QueryDwordReturnsTheValueOrMarksItUnset) {
    static const struct {
        const char* what;
        Stored stored;
        DWORD expected;
        bool replacedByMarker;  // else the stored value stays as it was
    } cases[] = {
        {"a REG_DWORD", Dword(7), 7, false},
        {"a REG_DWORD of 255", Dword(255), 255, false},
        {"a missing value", Missing(), 255, true},
        {"a REG_SZ longer than 4 bytes", Text(REG_SZ, L"10"), 255, true},
        {"a REG_SZ of exactly 4 bytes", Text(REG_SZ, L"1"), 255, false},
        {"a REG_BINARY of 4 bytes", Bytes(REG_BINARY, 4), 255, false},
        {"a REG_BINARY of 8 bytes", Bytes(REG_BINARY, 8), 255, true},
        {"a REG_QWORD", Bytes(REG_QWORD, 8), 255, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeyWithValue value(c.stored);
        EXPECT_EQ(value.registry.QueryDword(kName), c.expected);
        if (c.replacedByMarker) {
            value.ExpectMarker(REG_DWORD, kDwordMarker);
        } else {
            value.ExpectUnchanged();
        }
    }
}

TEST_F(RegistryTest, QueryStringReturnsTheTextOrMarksItUnset) {
    static const struct {
        const char* what;
        Stored stored;
        const wchar_t* expected;
        bool replacedByMarker;
    } cases[] = {
        {"a REG_SZ", Text(REG_SZ, L"C:\\Tools\\app.exe"), L"C:\\Tools\\app.exe", false},
        {"an empty REG_SZ", Text(REG_SZ, L""), L"", false},
        {"a REG_SZ beyond ASCII", Text(REG_SZ, L"C:\\\u30c4\u30fc\u30eb\\\xD83D\xDE00.exe"),
         L"C:\\\u30c4\u30fc\u30eb\\\xD83D\xDE00.exe", false},
        {"a REG_SZ of \"Err\"", Text(REG_SZ, L"Err"), L"Err", false},
        {"a REG_EXPAND_SZ, not expanded", Text(REG_EXPAND_SZ, L"%WINDIR%\\notepad.exe"), L"%WINDIR%\\notepad.exe",
         false},
        {"a REG_MULTI_SZ, first string", Text(REG_MULTI_SZ, std::wstring(L"first\0second\0", 13)), L"first", false},
        {"a REG_SZ without terminator", {Stored::Raw, REG_SZ, L"abc", 6}, L"abc", false},
        {"a missing value", Missing(), L"Err", true},
        {"a REG_DWORD", Dword(3), L"Err", true},
        {"a REG_BINARY", Bytes(REG_BINARY, 6), L"Err", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeyWithValue value(c.stored);
        EXPECT_STREQ(value.registry.QueryString(kName).GetString(), c.expected);
        if (c.replacedByMarker) {
            value.ExpectMarker(REG_SZ, kStringMarker);
        } else {
            value.ExpectUnchanged();
        }
    }
}

TEST_F(RegistryTest, QueryStringReadsTextsLongerThanOneBlock) {
    const std::wstring longText(600, L'x');
    m_key.SetString(kName, longText);
    CcRegistry registry;
    ASSERT_EQ(registry.Create(m_key.SubKey().c_str(), KEY_ALL_ACCESS), 1);
    const CcString text = registry.QueryString(kName);
    EXPECT_EQ(text.GetLength(), 600);
    EXPECT_EQ(std::wstring(text.GetString()), longText);
}

TEST_F(RegistryTest, AMissingStringReadsAsTheStoredMarkerTheSecondTime) {
    CcRegistry registry;
    ASSERT_EQ(registry.Create(m_key.SubKey().c_str(), KEY_ALL_ACCESS), 1);
    EXPECT_STREQ(registry.QueryString(kName).GetString(), L"Err");
    EXPECT_STREQ(registry.QueryString(kName).GetString(), L"Err");
    EXPECT_EQ(m_key.Get(kName).type, static_cast<DWORD>(REG_SZ));
}

TEST_F(RegistryTest, QueryStringOrEmptyNeverWrites) {
    static const struct {
        const char* what;
        Stored stored;
        const wchar_t* expected;
    } cases[] = {
        {"a REG_SZ", Text(REG_SZ, L"C:\\Utility"), L"C:\\Utility"},
        {"a missing value", Missing(), L""},
        {"a REG_DWORD", Dword(9), L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeyWithValue value(c.stored);
        EXPECT_STREQ(value.registry.QueryStringOrEmpty(kName).GetString(), c.expected);
        value.ExpectUnchanged();
    }
}

TEST_F(RegistryTest, WritesStringsWithTheirTerminatorAndDwordsAsFourBytes) {
    CcRegistry registry;
    ASSERT_EQ(registry.Create(m_key.SubKey().c_str(), KEY_WRITE), 1);
    EXPECT_EQ(registry.SetString(L"Text", L"BRIGHTNESS_UP"), 1);
    EXPECT_EQ(registry.SetString(L"Empty", L""), 1);
    EXPECT_EQ(registry.SetDword(L"Number", 1000), 1);
    registry.Close();

    const auto text = m_key.Get(L"Text");
    EXPECT_EQ(text.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(text.data.size(), (13u + 1u) * 2u);
    EXPECT_EQ(text.AsString(), L"BRIGHTNESS_UP");
    const auto empty = m_key.Get(L"Empty");
    EXPECT_EQ(empty.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(empty.data.size(), 2u);
    const auto number = m_key.Get(L"Number");
    EXPECT_EQ(number.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(number.AsDword(), 1000u);
}

TEST_F(RegistryTest, CreateMakesTheKeyWhenItIsMissing) {
    EXPECT_FALSE(m_key.Get(kNeighbour).exists);
    CcRegistry registry;
    EXPECT_EQ(registry.Create((m_key.SubKey() + L"\\Component\\Settings").c_str(), KEY_ALL_ACCESS), 1);
    EXPECT_TRUE(registry.IsOpen());
    EXPECT_EQ(registry.GetAccess(), static_cast<REGSAM>(KEY_ALL_ACCESS));
    EXPECT_EQ(registry.SetDword(kName, 5), 1);
    EXPECT_EQ(registry.QueryDword(kName), 5u);
}

TEST_F(RegistryTest, WithoutAnOpenKeyEveryOperationGivesItsSubstituteAndWritesNothing) {
    m_key.SetDword(kNeighbour, 0xC0FFEE);
    // One object that was never opened, one whose Create failed (a name part longer than the
    // registry allows), and one that was closed again.
    CcRegistry neverOpened;
    CcRegistry failed;
    EXPECT_EQ(failed.Create((m_key.SubKey() + L"\\" + std::wstring(300, L'k')).c_str(), KEY_ALL_ACCESS), 0);
    CcRegistry closed;
    ASSERT_EQ(closed.Create(m_key.SubKey().c_str(), KEY_ALL_ACCESS), 1);
    EXPECT_EQ(closed.Close(), 1);

    for (CcRegistry* registry : {&neverOpened, &failed, &closed}) {
        EXPECT_FALSE(registry->IsOpen());
        EXPECT_EQ(registry->QueryDword(kName), 255u);
        EXPECT_STREQ(registry->QueryString(kName).GetString(), L"Err");
        EXPECT_STREQ(registry->QueryStringOrEmpty(kName).GetString(), L"");
        EXPECT_EQ(registry->SetString(kName, L"x"), 0);
        EXPECT_EQ(registry->SetDword(kName, 1), 0);
        EXPECT_EQ(registry->Close(), 1);
        EXPECT_EQ(registry->GetAccess(), static_cast<REGSAM>(KEY_ALL_ACCESS));
    }
    EXPECT_FALSE(m_key.Get(kName).exists);
    EXPECT_EQ(m_key.Get(kNeighbour).AsDword(), 0xC0FFEEu);
}

// Open tells a missing key from one it may not open, so that a caller can treat "nothing stored" apart
// from a failure.
TEST_F(RegistryTest, OpenSaysWhetherTheKeyIsMissingOrRefused) {
    m_key.SetDword(kName, 1);
    const struct {
        std::wstring subKey;
        REGSAM access;
        bool denyWrites;
        int opened;
        bool missing;
    } cases[] = {
        {m_key.SubKey(), KEY_QUERY_VALUE, false, 1, false},
        {m_key.SubKey() + L"\\NotThere", KEY_QUERY_VALUE, false, 0, true},
        {m_key.SubKey(), KEY_SET_VALUE, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.subKey) + (c.denyWrites ? " (writes denied)" : ""));
        if (c.denyWrites) m_key.DenyWrites();
        CcRegistry registry;
        bool missing = !c.missing;  // the sentinel: the call must set it either way
        EXPECT_EQ(registry.Open(c.subKey.c_str(), c.access, &missing), c.opened);
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(registry.IsOpen(), c.opened == 1);
        if (c.denyWrites) m_key.AllowWrites();
    }
}

TEST_F(RegistryTest, ReadRawGivesAValueWholeOrSaysWhyNotAndDeleteValueRemovesIt) {
    const BYTE three[] = {1, 2, 3};
    m_key.SetRaw(L"Three", REG_BINARY, three, sizeof three);
    m_key.SetRaw(L"Large", REG_BINARY, std::vector<BYTE>(100, 7).data(), 100);
    CcRegistry registry;
    ASSERT_EQ(registry.Open(m_key.SubKey().c_str(), KEY_QUERY_VALUE | KEY_SET_VALUE), 1);
    DWORD type = 0xDEAD;
    std::vector<BYTE> data = {9};
    EXPECT_EQ(registry.ReadRaw(L"Three", 10, type, data), CcRegistry::RawRead::Found);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(data, std::vector<BYTE>(three, three + 3));
    EXPECT_EQ(registry.ReadRaw(L"Large", 99, type, data), CcRegistry::RawRead::TooLarge);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(registry.ReadRaw(L"Large", 100, type, data), CcRegistry::RawRead::Found);
    EXPECT_EQ(data.size(), 100u);
    EXPECT_EQ(registry.ReadRaw(L"Absent", 100, type, data), CcRegistry::RawRead::Missing);
    EXPECT_TRUE(data.empty());

    EXPECT_EQ(registry.DeleteValue(L"Three"), 1);
    EXPECT_FALSE(m_key.Get(L"Three").exists);
    EXPECT_EQ(registry.DeleteValue(L"Three"), 1) << "a value already gone counts as deleted";
    CcRegistry closed;
    EXPECT_EQ(closed.ReadRaw(L"Large", 100, type, data), CcRegistry::RawRead::Failed);
    EXPECT_EQ(closed.DeleteValue(L"Large"), 0);
    EXPECT_TRUE(m_key.Get(L"Large").exists);
}

TEST(RegistryReadOnly, OpensAnExistingMachineKeyForReading) {
    CcRegistry registry;
    ASSERT_EQ(registry.OpenReadOnly(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"), 1);
    EXPECT_EQ(registry.GetAccess(), static_cast<REGSAM>(KEY_READ));
    EXPECT_GT(registry.QueryStringOrEmpty(L"CurrentVersion").GetLength(), 0);
    EXPECT_STREQ(registry.QueryStringOrEmpty(L"NoSuchValueHere").GetString(), L"");
    EXPECT_EQ(registry.Close(), 1);
    EXPECT_EQ(registry.GetAccess(), static_cast<REGSAM>(KEY_ALL_ACCESS));

    EXPECT_EQ(registry.OpenReadOnly(L"SOFTWARE\\NoSuchVendor\\NoSuchProduct"), 0);
    EXPECT_FALSE(registry.IsOpen());
}

}  // namespace
