/*
 * Checks how KeyPulse turns a command line into an action, mostly through functions that just
 * return a value. ParseCode reads a number from the text, PlanAction chooses the action for a
 * number, and PlanArguments takes the whole text and also knows key combinations. Their tests are
 * tables of inputs and expected results, with the row named in a failure message. The last test
 * calls Run inside this process, so it needs the tool's named mutex to be free, and it watches
 * with a key recorder that no key goes out.
 */
#include <gtest/gtest.h>

#include <climits>

#include "KeyPulse.h"
#include "TestSupport.h"

using keypulse::ActionKind;

namespace {

// Leading blanks and a sign are accepted, and reading stops at the first character that is no
// digit, so "0x41" gives 0. Text without a number gives 0 as well. Numbers outside the range of a
// 32-bit long stop at its limits: 99999999999 becomes LONG_MAX, the same result as 2147483647.
TEST(KeyPulseParse, ReadsTheLeadingDecimalNumber) {
    static const struct {
        const wchar_t* arguments;
        long expected;
    } cases[] = {
        {L"65", 65},
        {L"  \t 1000", 1000},
        {L"1000abc", 1000},
        {L"1001 2", 1001},
        {L"-1", -1},
        {L"+321", 321},
        {L"", 0},
        {L"abc", 0},
        {L"0x41", 0},
        {L"2147483647", LONG_MAX},
        {L"99999999999", LONG_MAX},
        {L"-2147483648", LONG_MIN},
        {L"-99999999999", LONG_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "arguments \"" << c.arguments << "\"");
        EXPECT_EQ(keypulse::ParseCode(c.arguments), c.expected);
    }
    EXPECT_EQ(keypulse::ParseCode(nullptr), 0);
}

// 999 and 1002 enclose the two brightness codes and must stay key strokes, with key bytes 231 and
// 234. The two limits of long, which ParseCode returns for numbers out of range, must do nothing;
// by its low byte alone LONG_MAX would press key 255.
TEST(KeyPulsePlan, ChoosesKeyStrokeBrightnessOrNothing) {
    static const struct {
        long code;
        ActionKind kind;
        BYTE virtualKey;
        const wchar_t* command;
    } cases[] = {
        {65, ActionKind::KeyStroke, 65, nullptr},
        {321, ActionKind::KeyStroke, 65, nullptr},  // only the low 8 bits name the key
        {-1, ActionKind::KeyStroke, 255, nullptr},
        {256, ActionKind::KeyStroke, 0, nullptr},   // a number, though its key byte is 0
        {999, ActionKind::KeyStroke, 999 & 0xFF, nullptr},
        {1002, ActionKind::KeyStroke, 1002 & 0xFF, nullptr},
        {1000, ActionKind::StartBrightnessTool, 0, L"BRIGHTNESS_UP"},
        {1001, ActionKind::StartBrightnessTool, 0, L"BRIGHTNESS_DOWN"},
        {0, ActionKind::None, 0, nullptr},
        {LONG_MAX, ActionKind::None, 0, nullptr},
        {LONG_MIN, ActionKind::None, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        const keypulse::Action action = keypulse::PlanAction(c.code);
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(action.virtualKey, c.virtualKey);
        if (c.command) {
            ASSERT_NE(action.brightnessCommand, nullptr);
            EXPECT_STREQ(action.brightnessCommand, c.command);
        } else {
            // A row without a command demands a null pointer, so a key stroke cannot carry a
            // brightness command along.
            EXPECT_EQ(action.brightnessCommand, nullptr);
        }
    }
}

// Which road a command line takes: a number's (its first non-blank character a digit, "+" or "-", or none
// at all) or a combination's.
TEST(KeyPulsePlan, ReadsANumberOrACombination) {
    // "0x41" starts with a digit, is read as the number 0 and plans nothing, while "x65" starts
    // with a letter and is refused as a combination. "-" counts as a number without digits, hence
    // also 0.
    static const struct {
        const wchar_t* arguments;
        ActionKind kind;
    } cases[] = {
        {L"65", ActionKind::KeyStroke},
        {L" \t 65", ActionKind::KeyStroke},
        {L"+65", ActionKind::KeyStroke},
        {L"-1", ActionKind::KeyStroke},
        {L"1000", ActionKind::StartBrightnessTool},
        {L"0", ActionKind::None},
        {L"0x41", ActionKind::None},
        {L"5+Ctrl", ActionKind::KeyStroke},  // a digit first: the number 5, as ever
        {L"-", ActionKind::None},
        {L"", ActionKind::None},
        {L"   ", ActionKind::None},
        {nullptr, ActionKind::None},
        {L"Ctrl+C", ActionKind::KeyCombination},
        {L"  win+p", ActionKind::KeyCombination},
        {L"abc", ActionKind::NotACombination},
        {L"Ctrl+", ActionKind::NotACombination},
        {L"x65", ActionKind::NotACombination},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "arguments \"" << (c.arguments ? c.arguments : L"(none)") << "\"");
        EXPECT_EQ(keypulse::PlanArguments(c.arguments).kind, c.kind);
    }
    // Blanks around the plus signs do not matter, and the modifiers arrive as flags joined in one
    // value. The virtual key of a letter is the character code of its capital.
    const keypulse::Action copy = keypulse::PlanArguments(L"Shift + Win + S");
    EXPECT_EQ(copy.combination.modifiers, static_cast<unsigned>(keys::kShift | keys::kWin));
    EXPECT_EQ(copy.combination.virtualKey, 'S');
}

bool ToolMutexIsFree() {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, keypulse::kMutexName);
    // CreateMutexW also succeeds when the name is taken, so the handle alone does not tell. The
    // error code is read at once, before CloseHandle can change it.
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (mutex) {
        // A handle left open here would keep the name in existence, and the next check would find
        // the mutex taken.
        CloseHandle(mutex);
    }
    return mutex && !existed;
}

TEST(KeyPulseRun, WithoutAnInstanceHandleEndsWithMinusOneAndActsNot) {
    testsupport::KeyRecorder keys;
    // With the mutex held elsewhere, Run would end as a second instance and the result below would
    // say nothing about the missing handle.
    ASSERT_TRUE(ToolMutexIsFree());
    EXPECT_EQ(keypulse::Run(nullptr, L"65"), -1);
    EXPECT_TRUE(ToolMutexIsFree()) << "the mutex is closed before the tool ends";
    // Injected keys reach the recorder with a delay; an empty list proves something only after the
    // flush.
    ASSERT_TRUE(keys.Flush());
    EXPECT_TRUE(keys.Events().empty());

    // The code 0 plans no action, so Run can go through with a real instance handle and still
    // press no key; it must give up the mutex on this way out too.
    EXPECT_EQ(keypulse::Run(GetModuleHandleW(nullptr), L"0"), 0);
    EXPECT_TRUE(ToolMutexIsFree());
}

}  // namespace
