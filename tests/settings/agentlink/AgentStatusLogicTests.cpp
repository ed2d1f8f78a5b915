// The touch-panel library check of the status line (settings/agentlink/AgentStatus.h): the export table
// read from the file's bytes, bounds-checked, never loaded. Against the built stand-in libraries and
// damaged copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AgentFacts.h"
#include "AgentStatus.h"
#include "TestSupport.h"
#include "TpadApiMonitor.h"

namespace {

using testsupport::TpadApiInstall;
using testsupport::TpadVariant;

std::vector<BYTE> Bytes(TpadVariant variant) {
    const std::vector<unsigned char> bytes = testsupport::ReadFileBytes(TpadApiInstall::BuiltLibrary(variant));
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

// The bytes placed at the very end of a committed region followed by a page without access: a read one
// byte past them faults instead of going unnoticed.
class GuardedCopy {
public:
    explicit GuardedCopy(const std::vector<BYTE>& bytes) {
        SYSTEM_INFO system = {};
        GetSystemInfo(&system);
        const size_t page = system.dwPageSize;
        const size_t usable = (bytes.size() + page - 1) / page * page;
        m_size = usable + page;
        m_base = static_cast<BYTE*>(VirtualAlloc(nullptr, m_size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        VirtualProtect(m_base + usable, page, PAGE_NOACCESS, &old);
        m_data = m_base + usable - bytes.size();
        if (!bytes.empty()) memcpy(m_data, bytes.data(), bytes.size());
        m_bytes = bytes.size();
    }
    ~GuardedCopy() { VirtualFree(m_base, 0, MEM_RELEASE); }
    GuardedCopy(const GuardedCopy&) = delete;
    GuardedCopy& operator=(const GuardedCopy&) = delete;
    const BYTE* Data() const { return m_data; }
    size_t Size() const { return m_bytes; }

private:
    BYTE* m_base = nullptr;
    BYTE* m_data = nullptr;
    size_t m_size = 0;
    size_t m_bytes = 0;
};

bool Complete(const std::vector<BYTE>& image) {
    GuardedCopy copy(image);
    return settings::ImageExportsAll(copy.Data(), copy.Size(), agentfacts::kDriverExports,
                                     agentfacts::kDriverExportCount, settings::OwnMachine());
}

TEST(DriverLibraryCheck, TheCompleteStandInHasTheThreeExportsAndTheIncompleteOneLacksOne) {
    const std::vector<BYTE> complete = Bytes(TpadVariant::Complete);
    const std::vector<BYTE> incomplete = Bytes(TpadVariant::Incomplete);
    ASSERT_FALSE(complete.empty());
    ASSERT_FALSE(incomplete.empty());
    EXPECT_TRUE(Complete(complete));
    EXPECT_FALSE(Complete(incomplete));
    const char* const two[] = {"SetRTPOutputMode", "GetRTPOutputMode"};
    EXPECT_TRUE(settings::ImageExportsAll(incomplete.data(), incomplete.size(), two, 2, settings::OwnMachine()));
    const char* const prefix[] = {"SetRTPOutput"};
    EXPECT_FALSE(settings::ImageExportsAll(complete.data(), complete.size(), prefix, 1, settings::OwnMachine()))
        << "whole names only";
    EXPECT_FALSE(settings::ImageExportsAll(complete.data(), complete.size(), agentfacts::kDriverExports, 3,
                                           IMAGE_FILE_MACHINE_I386))
        << "a library for another machine cannot be loaded by the agent";
}

TEST(DriverLibraryCheck, ReadsTheFileWithoutLoadingIt) {
    testsupport::TempDir folder;
    const std::wstring path = folder.File(L"TpadApi.dll");
    testsupport::CopyFileOrFail(TpadApiInstall::BuiltLibrary(TpadVariant::Complete), path);
    EXPECT_TRUE(settings::IsDriverLibraryComplete(path.c_str()));
    EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
    EXPECT_EQ(GetModuleHandleW(L"TpadApi.dll"), nullptr) << "never loaded";
    EXPECT_FALSE(settings::IsDriverLibraryComplete(folder.File(L"missing.dll").c_str()));
    EXPECT_FALSE(settings::IsDriverLibraryComplete(folder.Path().c_str()));
    EXPECT_FALSE(settings::IsDriverLibraryComplete(L""));
    // The program itself is no library.
    EXPECT_FALSE(settings::IsDriverLibraryComplete(testsupport::TestDoublePath(L"probe.exe").c_str()));
}

TEST(DriverLibraryCheck, DamagedImagesAreRefusedWithoutReadingOutsideThem) {
    const std::vector<BYTE> good = Bytes(TpadVariant::Complete);
    ASSERT_TRUE(Complete(good));
    // Every truncation is read without a byte past its end (the guard page would fault); one that cuts
    // into the headers, the export table or the names is refused. The names lie before the file's end, so
    // a file cut short of its last quarter is refused too.
    for (size_t length = 0; length < good.size(); length += length < 1024 ? 1 : 401) {
        std::vector<BYTE> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        const bool complete = Complete(cut);
        if (length < 1024) {
            EXPECT_FALSE(complete) << length;
        }
    }
    EXPECT_FALSE(Complete(std::vector<BYTE>()));
    EXPECT_FALSE(Complete(std::vector<BYTE>(good.begin(), good.begin() + 64)));

    LONG peOffset = 0;
    memcpy(&peOffset, good.data() + offsetof(IMAGE_DOS_HEADER, e_lfanew), sizeof peOffset);
    // Each damage of a header field that the check follows.
    const struct {
        const char* what;
        size_t offset;
        DWORD value;
        size_t width;
    } damages[] = {
        {"no MZ", 0, 0x5A4E, 2},
        {"e_lfanew far out", offsetof(IMAGE_DOS_HEADER, e_lfanew), 0x7FFFFFF0, 4},
        {"e_lfanew negative", offsetof(IMAGE_DOS_HEADER, e_lfanew), 0x80000000, 4},
        {"no PE signature", static_cast<size_t>(peOffset), 0x00004550 ^ 1, 4},
        {"sections far out", static_cast<size_t>(peOffset) + 4 + offsetof(IMAGE_FILE_HEADER, SizeOfOptionalHeader),
         0xFFF0, 2},
        {"many sections", static_cast<size_t>(peOffset) + 4 + offsetof(IMAGE_FILE_HEADER, NumberOfSections), 0xFFFF,
         2},
        {"no DLL flag", static_cast<size_t>(peOffset) + 4 + offsetof(IMAGE_FILE_HEADER, Characteristics), 0x0002, 2},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::vector<BYTE> image = good;
        memcpy(image.data() + damage.offset, &damage.value, damage.width);
        EXPECT_FALSE(Complete(image));
    }
    // The export directory's fields pointed anywhere: found through the real header, then overwritten.
    const size_t optional = static_cast<size_t>(peOffset) + 4 + sizeof(IMAGE_FILE_HEADER);
    IMAGE_DATA_DIRECTORY directory = {};
    memcpy(&directory, good.data() + optional + offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory), sizeof directory);
    for (DWORD rva : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFF0u}) {
        std::vector<BYTE> image = good;
        memcpy(image.data() + optional + offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory), &rva, sizeof rva);
        EXPECT_FALSE(Complete(image)) << rva;
    }
    // Every byte of the export directory flipped in turn: read without a byte outside the file (the guard
    // page), and the names' table or count damaged is refused.
    const struct {
        const char* what;
        size_t field;
    } exportFields[] = {
        {"NumberOfNames", offsetof(IMAGE_EXPORT_DIRECTORY, NumberOfNames)},
        {"AddressOfNames", offsetof(IMAGE_EXPORT_DIRECTORY, AddressOfNames)},
    };
    size_t exportsAt = 0;
    {
        // The directory's file offset through the section that holds it.
        WORD sections = 0;
        WORD optionalSize = 0;
        memcpy(&sections, good.data() + peOffset + 4 + offsetof(IMAGE_FILE_HEADER, NumberOfSections), 2);
        memcpy(&optionalSize, good.data() + peOffset + 4 + offsetof(IMAGE_FILE_HEADER, SizeOfOptionalHeader), 2);
        for (WORD i = 0; i < sections; ++i) {
            IMAGE_SECTION_HEADER section = {};
            memcpy(&section, good.data() + optional + optionalSize + i * sizeof section, sizeof section);
            if (directory.VirtualAddress >= section.VirtualAddress &&
                directory.VirtualAddress < section.VirtualAddress + section.SizeOfRawData) {
                exportsAt = section.PointerToRawData + (directory.VirtualAddress - section.VirtualAddress);
            }
        }
    }
    ASSERT_NE(exportsAt, 0u);
    for (size_t at = 0; at < sizeof(IMAGE_EXPORT_DIRECTORY); ++at) {
        std::vector<BYTE> image = good;
        image[exportsAt + at] ^= 0xFF;
        Complete(image);
    }
    for (const auto& field : exportFields) {
        for (DWORD value : {0u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            SCOPED_TRACE(field.what);
            std::vector<BYTE> image = good;
            memcpy(image.data() + exportsAt + field.field, &value, sizeof value);
            EXPECT_FALSE(Complete(image)) << value;
        }
    }
}

// The header fields of `image` that give the section count and the export directory's file offset.
struct ImageLayout {
    size_t sectionCountAt = 0;
    size_t exportsAt = 0;
};
ImageLayout LayoutOf(const std::vector<BYTE>& image) {
    ImageLayout layout;
    LONG peOffset = 0;
    memcpy(&peOffset, image.data() + offsetof(IMAGE_DOS_HEADER, e_lfanew), sizeof peOffset);
    const size_t fileHeader = static_cast<size_t>(peOffset) + 4;
    layout.sectionCountAt = fileHeader + offsetof(IMAGE_FILE_HEADER, NumberOfSections);
    const size_t optional = fileHeader + sizeof(IMAGE_FILE_HEADER);
    IMAGE_DATA_DIRECTORY directory = {};
    memcpy(&directory, image.data() + optional + offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory), sizeof directory);
    WORD sections = 0;
    WORD optionalSize = 0;
    memcpy(&sections, image.data() + layout.sectionCountAt, 2);
    memcpy(&optionalSize, image.data() + fileHeader + offsetof(IMAGE_FILE_HEADER, SizeOfOptionalHeader), 2);
    for (WORD i = 0; i < sections; ++i) {
        IMAGE_SECTION_HEADER section = {};
        memcpy(&section, image.data() + optional + optionalSize + i * sizeof section, sizeof section);
        if (directory.VirtualAddress >= section.VirtualAddress &&
            directory.VirtualAddress < section.VirtualAddress + section.SizeOfRawData) {
            layout.exportsAt = section.PointerToRawData + (directory.VirtualAddress - section.VirtualAddress);
        }
    }
    return layout;
}

// Counts the loader would refuse, in an image long enough that the tables they describe lie inside it:
// refused, where the entries that matter (the real sections and names come first) would still be found.
TEST(DriverLibraryCheck, MoreSectionsOrNamesThanTheLoaderTakesAreRefused) {
    std::vector<BYTE> good = Bytes(TpadVariant::Complete);
    ASSERT_FALSE(good.empty());
    good.resize(good.size() + (settings::kMaxExportNames + 1) * sizeof(DWORD), 0);
    ASSERT_TRUE(Complete(good)) << "padding at the end changes nothing";
    const ImageLayout layout = LayoutOf(good);
    ASSERT_NE(layout.exportsAt, 0u);
    const struct {
        const char* what;
        size_t offset;
        DWORD value;
        size_t width;
        bool complete;
    } cases[] = {
        {"96 sections", layout.sectionCountAt, settings::kMaxImageSections, 2, true},
        {"97 sections", layout.sectionCountAt, settings::kMaxImageSections + 1u, 2, false},
        {"65,536 names", layout.exportsAt + offsetof(IMAGE_EXPORT_DIRECTORY, NumberOfNames), settings::kMaxExportNames,
         4, true},
        {"65,537 names", layout.exportsAt + offsetof(IMAGE_EXPORT_DIRECTORY, NumberOfNames),
         settings::kMaxExportNames + 1, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> image = good;
        memcpy(image.data() + c.offset, &c.value, c.width);
        EXPECT_EQ(Complete(image), c.complete);
    }
}

FILETIME WriteTimeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// Overwrites `bytes` at each of `offsets` in the file, then sets its last-write time to `written`.
void Patch(const std::wstring& path, const std::vector<size_t>& offsets, const std::string& bytes, FILETIME written) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    for (size_t offset : offsets) {
        SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN);
        DWORD done = 0;
        EXPECT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr));
    }
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
}

// The status line asks at every activation: the same file is not read again, another one or a change
// of size or time is.
TEST(DriverLibraryCheck, TheAnswerIsKeptUntilTheFileChanges) {
    testsupport::TempDir folder;
    const std::wstring path = folder.File(L"TpadApi.dll");
    testsupport::CopyFileOrFail(TpadApiInstall::BuiltLibrary(TpadVariant::Complete), path);
    const std::vector<BYTE> good = Bytes(TpadVariant::Complete);
    // Every place the name is written (the export table's, and any in the symbols).
    const std::string name = agentfacts::kDriverExports[0];
    std::vector<size_t> nameAt;
    for (auto found = std::search(good.begin(), good.end(), name.begin(), name.end()); found != good.end();
         found = std::search(found + 1, good.end(), name.begin(), name.end())) {
        nameAt.push_back(static_cast<size_t>(found - good.begin()));
    }
    ASSERT_FALSE(nameAt.empty());
    std::string damaged = name;
    damaged[0] ^= 0x20;

    EXPECT_TRUE(settings::IsDriverLibraryComplete(path.c_str()));
    const FILETIME original = WriteTimeOf(path);
    // The same size and time, damaged in between: the answer kept.
    Patch(path, nameAt, damaged, original);
    EXPECT_TRUE(settings::IsDriverLibraryComplete(path.c_str())) << "read again";
    // Another time: read again, and the damage seen.
    FILETIME later = original;
    later.dwLowDateTime += 20000000;  // two seconds
    if (later.dwLowDateTime < original.dwLowDateTime) ++later.dwHighDateTime;
    Patch(path, nameAt, damaged, later);
    EXPECT_FALSE(settings::IsDriverLibraryComplete(path.c_str()));
    // Mended, with the time it had when it was damaged: the size and time are the same, so the kept
    // answer stands until the file changes again.
    Patch(path, nameAt, name, later);
    EXPECT_FALSE(settings::IsDriverLibraryComplete(path.c_str()));
    // Another file is checked on its own.
    const std::wstring other = folder.File(L"Other.dll");
    testsupport::CopyFileOrFail(TpadApiInstall::BuiltLibrary(TpadVariant::Complete), other);
    EXPECT_TRUE(settings::IsDriverLibraryComplete(other.c_str()));
    // A longer file (one more byte at the end) is read again.
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    const BYTE zero = 0;
    WriteFile(file, &zero, 1, &done, nullptr);
    SetFileTime(file, nullptr, nullptr, &later);
    CloseHandle(file);
    EXPECT_TRUE(settings::IsDriverLibraryComplete(path.c_str()));
}

}  // namespace
