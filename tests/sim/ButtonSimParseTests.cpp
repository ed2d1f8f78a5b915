// ButtonSim's command line and what it does with it, through a test host in place of the agent's window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ButtonSim.h"
#include "TestSupport.h"

using buttonsim::ParseArguments;
using buttonsim::ParseResult;

namespace {

// Each wide character is converted to a char on its own, so only ASCII text comes through
// readable. That is enough because the result goes only into traces and failure messages, not into
// a compared value.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Brackets keep argument borders visible in a trace: script with "press 1; jump 2" reads as
// [script] [press 1; jump 2], and an empty argument still shows as []. An empty list gives empty
// text.
std::string Joined(const std::vector<std::wstring>& arguments) {
    std::string text;
    for (const std::wstring& argument : arguments) {
        text += (text.empty() ? "[" : " [") + Narrow(argument) + "]";
    }
    return text;
}

// Compares the text from DescribeActions instead of the action values themselves, so a row shows
// the whole sequence. A press is a post with state 1 and a release one with state 0; tap, hold,
// long and double expand into these posts with waits between them.
TEST(ButtonSimParse, TurnsCommandsIntoPostsAndWaits) {
    static const struct {
        std::vector<std::wstring> arguments;
        // Steps in order, joined by "; ". ParseArguments is given no host, so a long press without
        // a time cannot be a number yet and reads as LongPressTime+200. With a time, as in "long 3
        // 900", the wait is the plain number and the margin is not added.
        const wchar_t* actions;
    } cases[] = {
        {{L"press", L"1"}, L"post 1 1"},
        {{L"press", L"0000000000000000000000001"}, L"post 1 1"},
        {{L"release", L"5"}, L"post 5 0"},
        {{L"tap", L"3"}, L"post 3 1; post 3 0"},
        {{L"hold", L"2", L"500"}, L"post 2 1; wait 500; post 2 0"},
        {{L"hold", L"4", L"0"}, L"post 4 1; wait 0; post 4 0"},
        {{L"hold", L"1", L"600000"}, L"post 1 1; wait 600000; post 1 0"},
        {{L"post", L"4", L"7"}, L"post 4 7"},
        {{L"post", L"4", L"-1"}, L"post 4 -1"},
        {{L"post", L"1", L"-2147483648"}, L"post 1 -2147483648"},
        {{L"post", L"1", L"2147483647"}, L"post 1 2147483647"},
        {{L"script", L"press 1; wait 100; release 1"}, L"post 1 1; wait 100; post 1 0"},
        {{L"script", L"  tap 1 ;hold 5 20;\tpost 2 3;  "},
         L"post 1 1; post 1 0; post 5 1; wait 20; post 5 0; post 2 3"},
        {{L"script", L"wait 5"}, L"wait 5"},
        {{L"--raw", L"press", L"0"}, L"post 0 1"},
        {{L"--raw", L"tap", L"6"}, L"post 6 1; post 6 0"},
        {{L"--raw", L"press", L"4294967295"}, L"post 4294967295 1"},
        {{L"--raw", L"script", L"press 0; press 1"}, L"post 0 1; post 1 1"},
        {{L"--quiet", L"--stamp", L"stamps.txt", L"--raw", L"release", L"2"}, L"post 2 0"},
        {{L"long", L"1"}, L"post 1 1; wait LongPressTime+200; post 1 0"},
        {{L"long", L"3", L"900"}, L"post 3 1; wait 900; post 3 0"},
        {{L"long", L"5", L"0"}, L"post 5 1; wait 0; post 5 0"},
        {{L"double", L"2"}, L"post 2 1; wait 50; post 2 0; wait 50; post 2 1; wait 50; post 2 0"},
        {{L"script", L"long 1; wait 100; double 4; long 2 700"},
         L"post 1 1; wait LongPressTime+200; post 1 0; wait 100; post 4 1; wait 50; post 4 0; wait 50; post 4 1; "
         L"wait 50; post 4 0; post 2 1; wait 700; post 2 0"},
        {{L"--raw", L"double", L"9"}, L"post 9 1; wait 50; post 9 0; wait 50; post 9 1; wait 50; post 9 0"},
    };
    for (const auto& c : cases) {
        // Names the row in any failure below, since all rows share the same assertions.
        SCOPED_TRACE(Joined(c.arguments));
        const ParseResult result = ParseArguments(c.arguments);
        // Streams the parser's own error text, so a row that is refused by mistake tells why.
        EXPECT_EQ(result.exitCode, buttonsim::kExitDone) << Narrow(result.error);
        EXPECT_TRUE(result.error.empty());
        EXPECT_FALSE(result.help);
        EXPECT_EQ(buttonsim::DescribeActions(result.actions), c.actions);
    }
}

TEST(ButtonSimParse, ReadsTheOptions) {
    // With no options given, the flags are off and an empty stampFile means that no stamp file was
    // asked for.
    ParseResult plain = ParseArguments({L"tap", L"1"});
    EXPECT_FALSE(plain.options.raw);
    EXPECT_FALSE(plain.options.quiet);
    EXPECT_TRUE(plain.options.stampFile.empty());

    // Options are taken in any order before the command. The one after --stamp is used whole, with
    // its space and backslashes, and is not read as an option or a command.
    ParseResult all = ParseArguments({L"--stamp", L"C:\\a b\\stamps.txt", L"--quiet", L"--raw", L"tap", L"1"});
    EXPECT_EQ(all.exitCode, buttonsim::kExitDone);
    EXPECT_TRUE(all.options.raw);
    EXPECT_TRUE(all.options.quiet);
    EXPECT_EQ(all.options.stampFile, L"C:\\a b\\stamps.txt");

    // The first element spells out its type because the element type of the list cannot be deduced
    // from nested braces alone. The last row shows that help is recognized after another option
    // and that the unknown word behind it does no harm.
    for (const std::vector<std::wstring>& help :
         {std::vector<std::wstring>{L"--help"}, {L"-h"}, {L"/?"}, {L"--raw", L"--help", L"bogus"}}) {
        SCOPED_TRACE(Joined(help));
        EXPECT_TRUE(ParseArguments(help).help);
    }
}

// Two refusals are told apart. Wrong form, such as a missing, extra or non-numeric argument or a
// time above 600000, is kExitUsage; a well-formed button number outside the range is
// kExitBadButton. The range is 1 to 5, or with --raw anything up to 4294967295, so 4294967296 is
// still refused. Numbers are judged by value and not by length: a 6 behind many zeros is a bad
// button, while a 1 behind many zeros is accepted in the table above.
TEST(ButtonSimParse, RefusesBadCommandLines) {
    using buttonsim::kExitBadButton;
    using buttonsim::kExitUsage;
    static const struct {
        std::vector<std::wstring> arguments;
        int exitCode;
    } cases[] = {
        {{}, kExitUsage},
        {{L"--raw"}, kExitUsage},
        {{L"press"}, kExitUsage},
        {{L"press", L"1", L"2"}, kExitUsage},
        {{L"press", L"x"}, kExitUsage},
        {{L"press", L"-1"}, kExitUsage},
        {{L"press", L"+1"}, kExitUsage},
        {{L"press", L"1.0"}, kExitUsage},
        {{L"press", L""}, kExitUsage},
        {{L"PRESS", L"1"}, kExitUsage},
        {{L"fly", L"1"}, kExitUsage},
        {{L"wait", L"10"}, kExitUsage},  // only a script step
        {{L"hold", L"1"}, kExitUsage},
        {{L"hold", L"1", L"-5"}, kExitUsage},
        {{L"hold", L"1", L"600001"}, kExitUsage},
        {{L"hold", L"1", L"99999999999999999999999"}, kExitUsage},
        {{L"post", L"1"}, kExitUsage},
        {{L"post", L"1", L"2147483648"}, kExitUsage},
        {{L"post", L"1", L"-2147483649"}, kExitUsage},
        {{L"post", L"1", L"x"}, kExitUsage},
        {{L"script"}, kExitUsage},
        {{L"script", L""}, kExitUsage},
        {{L"script", L" ; ;"}, kExitUsage},
        {{L"script", L"press 1", L"press 2"}, kExitUsage},
        {{L"script", L"press 1; jump 2"}, kExitUsage},
        {{L"script", L"press 1; script tap 2"}, kExitUsage},
        {{L"script", L"press 1; wait"}, kExitUsage},
        {{L"--bogus", L"press", L"1"}, kExitUsage},
        {{L"--stamp"}, kExitUsage},
        {{L"--stamp", L"", L"tap", L"1"}, kExitUsage},
        {{L"press", L"1", L"--raw"}, kExitUsage},  // options come first
        {{L"press", L"0"}, kExitBadButton},
        {{L"press", L"6"}, kExitBadButton},
        {{L"release", L"0"}, kExitBadButton},
        {{L"tap", L"10"}, kExitBadButton},
        {{L"hold", L"7", L"100"}, kExitBadButton},
        {{L"post", L"0", L"1"}, kExitBadButton},
        {{L"press", L"000000000000000000000000006"}, kExitBadButton},
        {{L"script", L"press 1; press 9"}, kExitBadButton},
        {{L"--raw", L"press", L"4294967296"}, kExitBadButton},
        {{L"script", L"press 9; jump"}, kExitBadButton},  // the first fault is the one reported
        {{L"long"}, kExitUsage},
        {{L"long", L"1", L"500", L"2"}, kExitUsage},
        {{L"long", L"1", L"x"}, kExitUsage},
        {{L"long", L"1", L"600001"}, kExitUsage},
        {{L"long", L"x"}, kExitUsage},
        {{L"LONG", L"1"}, kExitUsage},
        {{L"double"}, kExitUsage},
        {{L"double", L"1", L"100"}, kExitUsage},
        {{L"double", L"-2"}, kExitUsage},
        {{L"script", L"long 1; double"}, kExitUsage},
        {{L"long", L"0"}, kExitBadButton},
        {{L"long", L"6", L"500"}, kExitBadButton},
        {{L"double", L"6"}, kExitBadButton},
        {{L"script", L"double 1; long 7"}, kExitBadButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.arguments));
        const ParseResult result = ParseArguments(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_FALSE(result.error.empty()) << "the user is told why";
        // Matters most for scripts: "press 1; press 9" has a valid first step, yet that step must
        // not be left in the result.
        EXPECT_TRUE(result.actions.empty()) << "nothing of a bad command line is sent";
        EXPECT_FALSE(result.help);
    }
}

// Stands in for the system: records what the simulator asks of it.
class FakeHost : public buttonsim::Host {
public:
    // Answer given by FindAgent; set it to false before Run to play a system without the agent.
    bool agentRunning = true;
    // Counted from 0 over all Post calls, so 1 in a tap means its release.
    int failingPost = -1;  // index of the post that fails, -1 for none
    // One log for all kinds of calls, which lets a test check their order against each other.
    // Printed text is kept apart in output and errors, so its place among the calls is not
    // recorded.
    std::vector<std::wstring> calls;
    std::wstring output;
    std::wstring errors;

    bool FindAgent() override {
        calls.push_back(L"find");
        return agentRunning;
    }
    bool Post(WPARAM button, LPARAM state, DWORD* error) override {
        // The counter moves on for failed posts too, so exactly one post can fail. It starts at 0
        // and therefore does not match -1.
        if (m_posts++ == failingPost) {
            *error = ERROR_INVALID_WINDOW_HANDLE;
            calls.push_back(L"failed post");
            return false;
        }
        // The button is unsigned and the state signed, so a state of -3 is logged with its minus
        // sign.
        calls.push_back(L"post " + std::to_wstring(button) + L" " + std::to_wstring(state));
        return true;
    }
    // Only logs the time and returns at once, so long waits cost the tests nothing.
    void Wait(DWORD milliseconds) override { calls.push_back(L"wait " + std::to_wstring(milliseconds)); }
    long long Stamp() override {
        calls.push_back(L"stamp");
        // Adds before returning: the first stamp is 6000, the next 7000, and so on. Known,
        // distinct values let a test match each stamp to its post.
        return m_stamp += 1000;
    }
    DWORD longPressTime = 600;
    // Logged like the other calls, so a test can see whether, when and how often the setting was
    // read.
    DWORD LongPressTime() override {
        calls.push_back(L"read LongPressTime");
        return longPressTime;
    }
    void Print(const std::wstring& text) override { output += text; }
    void PrintError(const std::wstring& text) override { errors += text; }

    // Uses the same "; " separator as the action texts, which keeps expected sequences easy to
    // compare.
    std::wstring Calls() const {
        std::wstring text;
        for (const std::wstring& call : calls) {
            text += (text.empty() ? L"" : L"; ") + call;
        }
        return text;
    }

private:
    int m_posts = 0;
    long long m_stamp = 5000;
};

TEST(ButtonSimRun, FindsTheAgentThenPostsAndWaitsInOrder) {
    FakeHost host;
    EXPECT_EQ(buttonsim::Run({L"script", L"hold 2 300; wait 50; tap 5; post 1 9"}, host), buttonsim::kExitDone);
    // A stamp comes directly before each post even though no stamp file was asked for. The waits
    // sit between a post and the next stamp, so they do not separate a stamp from its own post.
    EXPECT_EQ(host.Calls(),
              L"find; stamp; post 2 1; wait 300; stamp; post 2 0; wait 50; stamp; post 5 1; stamp; post 5 0; "
              L"stamp; post 1 9");
    // One line for each post and none for waits. State 1 prints as pressed and 0 as released;
    // another state, here 9, prints as released with the value added.
    EXPECT_EQ(host.output,
              L"button 2 pressed\nbutton 2 released\nbutton 5 pressed\nbutton 5 released\n"
              L"button 1 released (lParam 9)\n");
    EXPECT_TRUE(host.errors.empty());
}

// "long N" without a time holds for the agent's LongPressTime and the margin, read once before the first
// post; no other command reads it.
TEST(ButtonSimRun, ALongPressWithoutATimeHoldsPastTheAgentsLongPressTime) {
    // The margin is 200 ms: 600 gives a wait of 800, 3000 gives 3200 and 150 gives 350. The script
    // row has two long presses but a single read, and both use that value.
    static const struct {
        std::vector<std::wstring> arguments;
        DWORD longPressTime;
        const wchar_t* calls;
    } cases[] = {
        {{L"long", L"2"}, 600, L"find; read LongPressTime; stamp; post 2 1; wait 800; stamp; post 2 0"},
        {{L"long", L"1"}, 3000, L"find; read LongPressTime; stamp; post 1 1; wait 3200; stamp; post 1 0"},
        {{L"script", L"long 1; tap 2; long 3"}, 150,
         L"find; read LongPressTime; stamp; post 1 1; wait 350; stamp; post 1 0; stamp; post 2 1; stamp; post 2 0; "
         L"stamp; post 3 1; wait 350; stamp; post 3 0"},
        {{L"long", L"4", L"300"}, 600, L"find; stamp; post 4 1; wait 300; stamp; post 4 0"},
        {{L"double", L"5"}, 600,
         L"find; stamp; post 5 1; wait 50; stamp; post 5 0; wait 50; stamp; post 5 1; wait 50; stamp; post 5 0"},
        {{L"hold", L"1", L"100"}, 600, L"find; stamp; post 1 1; wait 100; stamp; post 1 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.arguments));
        FakeHost host;
        host.longPressTime = c.longPressTime;
        EXPECT_EQ(buttonsim::Run(c.arguments, host), buttonsim::kExitDone) << Narrow(host.errors);
        EXPECT_EQ(host.Calls(), c.calls);
    }
}

TEST(ButtonSimRun, QuietPrintsNothing) {
    FakeHost host;
    EXPECT_EQ(buttonsim::Run({L"--quiet", L"tap", L"1"}, host), buttonsim::kExitDone);
    // Quiet changes only the printing; the calls are the same as for a tap without it.
    EXPECT_EQ(host.Calls(), L"find; stamp; post 1 1; stamp; post 1 0");
    EXPECT_TRUE(host.output.empty());
    EXPECT_TRUE(host.errors.empty());
}

TEST(ButtonSimRun, WithoutTheAgentPostsNothing) {
    FakeHost host;
    host.agentRunning = false;
    EXPECT_EQ(buttonsim::Run({L"tap", L"1"}, host), buttonsim::kExitNoWindow);
    // The search comes first, and its failure ends the run before a stamp is taken.
    EXPECT_EQ(host.Calls(), L"find");
    EXPECT_NE(host.errors.find(buttonsim::kAgentWindowClass), std::wstring::npos);
}

TEST(ButtonSimRun, StopsAtAFailedPost) {
    FakeHost host;
    // The second post fails, which is the release half of "tap 3".
    host.failingPost = 1;
    EXPECT_EQ(buttonsim::Run({L"script", L"tap 3; wait 10; press 4"}, host), buttonsim::kExitPostFailed);
    // The stamp is taken before the attempt, so it is logged for the failed post as well. The wait
    // and "press 4" behind it are not carried out.
    EXPECT_EQ(host.Calls(), L"find; stamp; post 3 1; stamp; failed post");
    // The message must name the action that failed and, checked next, the system's error code as a
    // decimal number.
    EXPECT_NE(host.errors.find(L"button 3 released"), std::wstring::npos);
    EXPECT_NE(host.errors.find(std::to_wstring(ERROR_INVALID_WINDOW_HANDLE)), std::wstring::npos);
}

TEST(ButtonSimRun, ABadCommandLineNeverReachesTheAgent) {
    static const struct {
        std::vector<std::wstring> arguments;
        int exitCode;
        // Whether the usage text follows the error. It does for a malformed command line but not
        // for a button out of range, where the form was right.
        bool usage;
    } cases[] = {
        {{}, buttonsim::kExitUsage, true},
        {{L"press", L"x"}, buttonsim::kExitUsage, true},
        {{L"press", L"6"}, buttonsim::kExitBadButton, false},
        {{L"script", L"tap 1; tap 0"}, buttonsim::kExitBadButton, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.arguments));
        FakeHost host;
        EXPECT_EQ(buttonsim::Run(c.arguments, host), c.exitCode);
        // Not even the search for the agent is logged, so the whole command line, including the
        // last script step, is parsed before the host is asked for anything. "tap 1; tap 0" would
        // otherwise post the first tap.
        EXPECT_TRUE(host.calls.empty()) << Narrow(host.Calls());
        EXPECT_TRUE(host.output.empty());
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(host.errors.rfind(L"ButtonSim: ", 0), 0u) << Narrow(host.errors);
        EXPECT_EQ(host.errors.find(L"Usage: ButtonSim") != std::wstring::npos, c.usage);
    }
}

TEST(ButtonSimRun, HelpPrintsTheUsageWithTheExitCodes) {
    FakeHost host;
    EXPECT_EQ(buttonsim::Run({L"--help"}, host), buttonsim::kExitDone);
    EXPECT_TRUE(host.calls.empty());
    // Help goes to the normal output. The loop below then checks the content of that text, which
    // this comparison alone would not.
    EXPECT_EQ(host.output, buttonsim::UsageText());
    // The exit codes are searched with two spaces on each side, since a bare digit could also
    // match inside some other number.
    for (const wchar_t* text : {L"press N", L"release N", L"tap N", L"hold N MS", L"long N [MS]", L"double N",
                                L"LongPressTime", L"post N LPARAM", L"script",
                                L"wait MS", L"--raw", L"--stamp FILE", L"--quiet", L"  0  ", L"  1  ", L"  2  ",
                                L"  3  ", L"  4  ", L"  5  "}) {
        EXPECT_NE(host.output.find(text), std::wstring::npos) << Narrow(text);
    }
}

TEST(ButtonSimRun, StampsEachPostWithTheCounterTakenBeforeIt) {
    testsupport::TempDir temp;
    const std::wstring stamps = temp.File(L"stamps.txt");
    // Lines already there stay: several runs can share one file.
    testsupport::WriteUtf16File(stamps, L"");
    // Taken from the file as bytes, so the test need not assume what the helper writes for empty
    // text.
    const std::vector<unsigned char> before = testsupport::ReadFileBytes(stamps);
    FakeHost host;
    EXPECT_EQ(buttonsim::Run({L"--stamp", stamps, L"script", L"hold 1 20; post 2 -3"}, host), buttonsim::kExitDone);
    const std::vector<unsigned char> bytes = testsupport::ReadFileBytes(stamps);
    // Must stop the test when it fails: the comparison and the iterator arithmetic below would
    // otherwise run past the end of bytes.
    ASSERT_GE(bytes.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), bytes.begin()));
    // Everything after the old content: stamp, button and state, separated by tabs, one line for
    // each post. The fake counter gives 6000, 7000 and 8000; the 20 ms wait writes no line and
    // uses no stamp.
    EXPECT_EQ(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(before.size()), bytes.end()),
              "6000\t1\t1\n7000\t1\t0\n8000\t2\t-3\n");
}

TEST(ButtonSimRun, AStampFileThatCannotBeOpenedStopsBeforeAnyPost) {
    testsupport::TempDir temp;
    FakeHost host;
    // The folder in this path was not created, so the file cannot be opened.
    EXPECT_EQ(buttonsim::Run({L"--stamp", temp.File(L"no such folder\\stamps.txt"), L"tap", L"1"}, host),
              buttonsim::kExitStampFailed);
    // The file is opened after the agent is found but before the first stamp or post, so no button
    // is pressed in a run that cannot record it.
    EXPECT_EQ(host.Calls(), L"find");
    EXPECT_NE(host.errors.find(L"no such folder"), std::wstring::npos);
}

}  // namespace
