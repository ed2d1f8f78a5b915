// Splitting the command line of the assignment dialog, and the explanation built from a language text
// that users can edit.
#include <gtest/gtest.h>

#include <string>

#include "CommandLine.h"

namespace {

using settings::ComposeProgramExplanation;
using settings::SplitCommandLine;

// Pins down two text functions: one splits a command line into program and arguments, the other
// puts a program's name into an explanation text. Both are run from tables of input and expected
// output, then with texts too long for their buffers. In most tests the buffers start as "old", so
// an output the function never wrote can be told from one it set to the empty string.
TEST(SplitCommandLine, TakesTheFirstTokenAndTheRestAsWritten) {
    const struct {
        const wchar_t* text;
        const wchar_t* program;
        const wchar_t* arguments;
    } cases[] = {
        {L"\"C:\\My Tools\\Tool.exe\"   --one \"two three\"", L"C:\\My Tools\\Tool.exe", L"   --one \"two three\""},
        {L"C:\\Tools\\Tool.exe -x", L"C:\\Tools\\Tool.exe", L" -x"},
        {L"C:\\My Tools\\Tool.exe -x", L"C:\\My", L" Tools\\Tool.exe -x"},
        {L"Tool.exe", L"Tool.exe", L""},
        {L"\"C:\\My Tools\\Tool.exe\"", L"C:\\My Tools\\Tool.exe", L""},
        {L"Tool.exe\t-tab", L"Tool.exe", L"\t-tab"},
        // An unclosed quote runs to the end of the text.
        {L"\"C:\\My Tools\\Tool.exe -x", L"C:\\My Tools\\Tool.exe -x", L""},
        // A percent sign is a character like any other.
        {L"\"C:\\100% sure.exe\" %s %n", L"C:\\100% sure.exe", L" %s %n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        // "Tool.exe" alone has no arguments, so the expected empty string shows that success
        // overwrites the old text even with nothing to copy.
        wchar_t program[kTextChars] = L"old";
        wchar_t arguments[kTextChars] = L"old";
        ASSERT_EQ(SplitCommandLine(c.text, &program, &arguments), 1);
        EXPECT_STREQ(program, c.program);
        EXPECT_STREQ(arguments, c.arguments);
    }
}

TEST(SplitCommandLine, FailsWithoutATokenAndLeavesTheOutputs) {
    // The cast gives both list elements one type; a bare nullptr beside a string literal would
    // leave the element type undeducible.
    for (const wchar_t* text : {L"", static_cast<const wchar_t*>(nullptr)}) {
        wchar_t program[kTextChars] = L"old";
        wchar_t arguments[kTextChars] = L"old";
        EXPECT_EQ(SplitCommandLine(text, &program, &arguments), 0);
        // CommandLineToArgvW answers an empty text with the path of the running executable, which
        // must not come out here.
        EXPECT_STREQ(program, L"old") << "not this program's own path";
        EXPECT_STREQ(arguments, L"old");
    }
}

TEST(SplitCommandLine, EitherOutputMayBeLeftOut) {
    wchar_t program[kTextChars] = L"";
    wchar_t arguments[kTextChars] = L"";
    EXPECT_EQ(SplitCommandLine(L"a.exe b", &program, nullptr), 1);
    EXPECT_STREQ(program, L"a.exe");
    // The separating blank stays in the arguments, so program and arguments can be joined again
    // without adding one.
    EXPECT_EQ(SplitCommandLine(L"a.exe b", nullptr, &arguments), 1);
    EXPECT_STREQ(arguments, L" b");
}

TEST(SplitCommandLine, LongTextsAreCutToTheBuffers) {
    const std::wstring longArguments(600, L'a');
    wchar_t program[kTextChars] = L"";
    wchar_t arguments[kTextChars] = L"";
    ASSERT_EQ(SplitCommandLine((L"tool.exe " + longArguments).c_str(), &program, &arguments), 1);
    // The rest is a blank and 600 letters, 601 characters; the blank and the first 258 letters
    // remain.
    EXPECT_EQ(std::wstring(arguments).size(), 259u);
    const std::wstring longProgram = L"C:\\" + std::wstring(400, L'p') + L".exe";
    ASSERT_EQ(SplitCommandLine(longProgram.c_str(), &program, &arguments), 1);
    // The path has 3 + 400 + 4 = 407 characters, so the cut takes the extension too, yet the
    // result is still 1.
    EXPECT_EQ(std::wstring(program).size(), 259u);
}

// A doubled percent sign is no escape: in "100%%s" the first sign is copied and the "%s" after it
// replaced, giving "100%X". The inserted name is not searched again, so a name of "%n%s%x" comes
// out unchanged.
TEST(ComposeProgramExplanation, ReplacesTheFirstPlaceholderAndCopiesEverythingElse) {
    const struct {
        const wchar_t* format;
        const wchar_t* name;
        const wchar_t* expected;
    } cases[] = {
        {L"Starts %s.", L"Writer", L"Starts Writer."},
        {L"%n %x %% %s", L"Writer", L"%n %x %% Writer"},
        {L"%s and %s", L"A", L"A and %s"},
        {L"%s", L"%n%s%x", L"%n%s%x"},
        {L"No placeholder %d %", L"Writer", L"No placeholder %d %"},
        {L"", L"Writer", L""},
        {L"%s", L"", L""},
        {L"100%%s", L"X", L"100%X"},
        {L"Ends in %", L"Writer", L"Ends in %"},
    };
    for (const auto& c : cases) {
        wchar_t out[kTextChars] = L"old";
        ComposeProgramExplanation(c.format, c.name, out);
        EXPECT_STREQ(out, c.expected) << testing::PrintToString(std::wstring(c.format));
    }
}

TEST(ComposeProgramExplanation, IsCutTo259CharactersNeverInsideAPair) {
    wchar_t out[kTextChars];
    const std::wstring longName(300, L'n');
    ComposeProgramExplanation(L"<%s>", longName.c_str(), out);
    // The opening bracket and 258 letters fill the 259 characters; the closing bracket is lost.
    EXPECT_EQ(std::wstring(out), L"<" + std::wstring(258, L'n'));
    const std::wstring longFormat(300, L'f');
    ComposeProgramExplanation((longFormat + L"%s").c_str(), L"Writer", out);
    // The placeholder stands behind character 300, past the cut, so the name does not appear.
    EXPECT_EQ(std::wstring(out), std::wstring(259, L'f'));
    // A surrogate pair (U+1F600) that would be split at character 259 is left out whole.
    std::wstring pairs = std::wstring(258, L'a') + L"\xD83D\xDE00" + L"tail";
    // The pair takes places 259 and 260. Only its first half would fit, so the text ends at 258,
    // and "tail" does not move up into the free place.
    ComposeProgramExplanation(L"%s", pairs.c_str(), out);
    EXPECT_EQ(std::wstring(out), std::wstring(258, L'a'));
}

}  // namespace
