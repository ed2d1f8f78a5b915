#include "CcString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PathCase {
    const wchar_t* path;
    const wchar_t* expected;
};

void ExpectPath(const CcStringPath& result, const wchar_t* expected) {
    ASSERT_NE(result.GetString(), nullptr);
    EXPECT_STREQ(result.GetString(), expected);
    EXPECT_EQ(result.GetLength(), static_cast<int>(wcslen(expected)));
}

// Runs one path operation over a table; the source path must come out unchanged.
template <size_t N>
void CheckOperation(const PathCase (&tests)[N], CcStringPath (CcStringPath::*operation)() const) {
    for (const auto& test : tests) {
        SCOPED_TRACE(test.path);
        const CcStringPath path(test.path);
        ExpectPath((path.*operation)(), test.expected);
        ExpectPath(path, test.path);
        EXPECT_EQ(path.GetRefCount(), path.IsEmpty() ? -1 : 1);
    }
}

TEST(CcStringPathTest, GetFileName) {
    const PathCase tests[] = {
        {L"D:\\dir\\file.txt", L"file.txt"},
        {L"D:file.txt", L"file.txt"},
        {L"file.txt", L"file.txt"},
        {L"D:\\dir\\", L""},
        {L"\\\\server\\share", L"share"},
        {L"\\file", L"file"},
        // The last backslash wins over a later colon.
        {L"a:b\\c:d", L"c:d"},
        {L"D:", L""},
        {L"", L""},
    };
    CheckOperation(tests, &CcStringPath::GetFileName);
}

TEST(CcStringPathTest, GetFileTitle) {
    const PathCase tests[] = {
        {L"D:\\dir\\a.b.txt", L"a.b"},
        {L"D:\\dir.x\\file", L"file"},
        {L".profile", L""},
        {L"file.txt", L"file"},
        {L"C:name.ext", L"name"},
        {L"name.", L"name"},
        {L"D:\\dir\\", L""},
        {L"", L""},
    };
    CheckOperation(tests, &CcStringPath::GetFileTitle);
}

TEST(CcStringPathTest, GetDirectory) {
    const PathCase tests[] = {
        {L"D:\\dir\\file.txt", L"D:\\dir"},
        {L"D:\\dir\\sub\\", L"D:\\dir\\sub"},
        {L"D:\\file.txt", L"D:\\"},
        {L"D:\\", L"D:\\"},
        {L"\\file", L"\\"},
        {L"\\\\file", L"\\\\"},
        {L"\\\\server\\share", L"\\\\server"},
        {L"dir\\file", L"dir"},
        // Only a colon as the second character makes "X:\" a root.
        {L"ab\\file", L"ab"},
        {L"D:file", L"D:"},
        {L"file", L""},
        {L"", L""},
    };
    CheckOperation(tests, &CcStringPath::GetDirectory);
}

TEST(CcStringPathTest, Quote) {
    const PathCase tests[] = {
        {L"abc", L"\"abc\""},
        {L"\"abc", L"\"abc\""},
        {L"abc\"", L"\"abc\""},
        {L"\"abc\"", L"\"abc\""},
        {L"", L""},
        {L"\"", L"\""},
        {L"C:\\Program Files\\app.exe", L"\"C:\\Program Files\\app.exe\""},
        // A quote inside the text is neither the first nor the last character: both quotes are added.
        {L"a\"b", L"\"a\"b\""},
    };
    CheckOperation(tests, &CcStringPath::Quote);

    // An already quoted text comes back sharing its block.
    const CcStringPath quoted(L"\"x y\"");
    EXPECT_EQ(quoted.Quote().GetString(), quoted.GetString());
}

TEST(CcStringPathTest, AddBackslash) {
    struct {
        const wchar_t* path;
        const wchar_t* expected;
        int result;
    } const tests[] = {
        {L"D:\\dir", L"D:\\dir\\", 1},
        {L"D:\\dir\\", L"D:\\dir\\", 1},
        {L"D:", L"D:\\", 1},
        {L"\\", L"\\", 1},
        {L"", L"", 0},
    };
    for (const auto& test : tests) {
        SCOPED_TRACE(test.path);
        CcStringPath path(test.path);
        EXPECT_EQ(path.AddBackslash(), test.result);
        ExpectPath(path, test.expected);
    }
}

TEST(CcStringPathTest, JoinDirectoryAndName) {
    CcStringPath folder(L"C:\\Tools");
    CcStringPath joined(folder);
    const wchar_t* block = folder.GetString();

    EXPECT_EQ(joined.AddBackslash(), 1);
    joined.Append(L"app.exe");

    ExpectPath(joined, L"C:\\Tools\\app.exe");
    // The path it was copied from keeps its block and its text.
    EXPECT_EQ(folder.GetString(), block);
    ExpectPath(folder, L"C:\\Tools");
    EXPECT_EQ(folder.GetRefCount(), 1);

    // Building on a private path reuses its block while the text fits.
    const wchar_t* joinedBlock = joined.GetString();
    joined.AddBackslash();
    joined.Append(L"sub");
    EXPECT_EQ(joined.GetString(), joinedBlock);
    ExpectPath(joined, L"C:\\Tools\\app.exe\\sub");
}

TEST(CcStringPathTest, ConstructionAndCopies) {
    const CcStringPath empty(nullptr);
    ExpectPath(empty, L"");
    EXPECT_EQ(empty.GetRefCount(), -1);

    const CcString text(L"D:\\dir\\file.txt");
    const CcStringPath fromString(text);
    EXPECT_EQ(fromString.GetString(), text.GetString());
    EXPECT_EQ(text.GetRefCount(), 2);

    // Operations that return the whole text share the source block.
    const CcStringPath name = CcStringPath(L"file.txt").GetFileName();
    EXPECT_EQ(name.GetRefCount(), 1);
    const CcStringPath whole = fromString.Left(100);
    EXPECT_EQ(whole.GetString(), text.GetString());
    EXPECT_EQ(text.GetRefCount(), 3);
}

}  // namespace
