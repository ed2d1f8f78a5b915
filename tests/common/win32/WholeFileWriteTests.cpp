// Writing a file whole or not at all (common/win32/WholeFileWrite.h): the target before and after each way
// a write can end, and the folder left with no file of the writer's own.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "CcHandles.h"
#include "TestSupport.h"
#include "WholeFileWrite.h"

namespace {

// The length comes from strlen, so the terminating zero is left out: "content" gives 7 bytes.
std::vector<unsigned char> Bytes(const char* text) { return std::vector<unsigned char>(text, text + strlen(text)); }

// The names in `folder`, without "." and "..".
std::vector<std::wstring> Names(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found = {};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        // An empty list therefore also stands for a folder that could not be searched, not just
        // for one with nothing in it.
        return names;
    }
    // FindFirstFileW has already filled `found` with the first entry, so the body runs once before
    // FindNextFileW is asked for more.
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(name);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// The ASSERT macros return from the function they stand in, which must be void. A failure here
// ends this helper and marks the test failed, but the calling test runs on.
void WriteBytes(const std::wstring& path, const std::vector<unsigned char>& bytes) {
    CcScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
}

// Writes half of `bytes`, then fails, as a full disk or a removed stick would.
FileContentWriter FailingHalfWay(const std::vector<unsigned char>& bytes) {
    // The bytes are captured by value, so the writer stays usable after the caller's vector is
    // gone. It returns false even when WriteFile succeeds: that result is what reports the
    // failure, after 20 of 41 bytes for the content used below.
    return [bytes](HANDLE file) {
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size() / 2), &written, nullptr);
        return false;
    };
}

TEST(WholeFileWrite, ReplacesOrCreatesTheFileWhole) {
    const std::vector<unsigned char> fresh = Bytes("new content\r\n");
    for (bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "replacing a file" : "creating the file");
        testsupport::TempDir folder;
        const std::wstring path = folder.File(L"backup.reg");
        if (existed) {
            // The old content is longer than the new, 54 bytes against 13, so writing over it
            // without cutting the file would leave a tail that the comparison finds.
            WriteBytes(path, Bytes("an older and longer backup that the new one replaces\r\n"));
        }
        EXPECT_TRUE(WriteWholeFile(path.c_str(), fresh.data(), fresh.size()));
        EXPECT_EQ(testsupport::ReadFileBytes(path), fresh);
        EXPECT_EQ(Names(folder.Path()), std::vector<std::wstring>{L"backup.reg"}) << "no file of the writer's left";
    }
    testsupport::TempDir folder;
    const std::wstring path = folder.File(L"empty.reg");
    // Null data with a size of 0 is valid input: it must give an empty file, not a refusal.
    EXPECT_TRUE(WriteWholeFile(path.c_str(), nullptr, 0));
    EXPECT_TRUE(testsupport::FileExists(path));
    EXPECT_TRUE(testsupport::ReadFileBytes(path).empty());
}

TEST(WholeFileWrite, AFailureAtAnyStepLeavesTheOldFileAsItWas) {
    const std::vector<unsigned char> old = Bytes("the user's last good backup\r\n");
    const std::vector<unsigned char> fresh = Bytes("a new backup, which never arrives whole\r\n");
    struct Case {
        const char* name;
        // Sets the scene; the returned handle, when any, is held open during the write.
        HANDLE (*prepare)(const std::wstring& path);
        // Chooses the overload: true passes a writer callback that fails, false passes the whole
        // buffer, so that the failure has to come from the scene that `prepare` set.
        bool withFailingWriter;
    };
    const Case cases[] = {
        {"the write fails half way", [](const std::wstring&) { return HANDLE(nullptr); }, true},
        {"the old file is open without leave to delete it",
         [](const std::wstring& path) {
             // Without FILE_SHARE_DELETE in the share mode, Windows refuses to delete, rename or
             // replace the file while this handle is open, though others may still read and write
             // it.
             return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                0, nullptr);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir folder;
        const std::wstring path = folder.File(L"backup.reg");
        WriteBytes(path, old);
        // This must follow WriteBytes: OPEN_EXISTING needs the file to be there, and WriteBytes
        // opens it with no sharing, which a handle already held would make fail.
        CcScopedHandle held(c.prepare(path));
        const bool written = c.withFailingWriter ? WriteWholeFile(path.c_str(), FailingHalfWay(fresh))
                                                 : WriteWholeFile(path.c_str(), fresh.data(), fresh.size());
        // The handle has to last through the write, and is let go before the file is read back and
        // the folder is removed.
        held.Reset();
        EXPECT_FALSE(written);
        EXPECT_EQ(testsupport::ReadFileBytes(path), old);
        EXPECT_EQ(Names(folder.Path()), std::vector<std::wstring>{L"backup.reg"}) << "no file of the writer's left";
    }
}

TEST(WholeFileWrite, RefusesWhatIsNotAFileInAnExistingFolder) {
    const std::vector<unsigned char> fresh = Bytes("content");
    testsupport::TempDir folder;
    const std::wstring inner = folder.MakeDir(L"inner");
    // In order: a folder, a file whose parent folder does not exist, an empty path, a device name,
    // and a path that ends in a backslash.
    const std::wstring refused[] = {inner, folder.File(L"missing\\backup.reg"), L"", L"CON", folder.Path() + L"\\"};
    for (const std::wstring& path : refused) {
        SCOPED_TRACE(testing::PrintToString(path));
        EXPECT_FALSE(WriteWholeFile(path.c_str(), fresh.data(), fresh.size()));
    }
    // The exact list shows both that the folder "missing" was not created on the way and that no
    // refused write left a file behind.
    EXPECT_EQ(Names(folder.Path()), std::vector<std::wstring>{L"inner"});
    EXPECT_TRUE(Names(inner).empty());
    EXPECT_FALSE(WriteWholeFile(nullptr, fresh.data(), fresh.size()));
    // The path itself would be acceptable here, so only the default-constructed writer can be the
    // reason for the refusal.
    EXPECT_FALSE(WriteWholeFile(folder.File(L"x.reg").c_str(), FileContentWriter()));
}

}  // namespace
