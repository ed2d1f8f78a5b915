// Key combinations' text: what is one, its canonical form, and the events it is sent as.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KeyCombination.h"

using keys::KeyCombination;

namespace {

// Each text is read, then written back. Letter case does not matter, and blanks and tabs around a
// name or a plus sign are dropped, so "  win +\tp " becomes "Win+P". The canonical form puts the
// modifiers in the order Ctrl, Shift, Alt, Win whatever order they were typed in: "Win+Shift+S"
// becomes "Shift+Win+S".
TEST(KeyCombination, ReadsValidTextsIntoTheirCanonicalForm) {
    static const struct {
        const wchar_t* text;
        // The modifiers held around the key, or 0 when there are none. A modifier named alone is
        // the key itself: "ctrl" gives no modifier bits and VK_LCONTROL as the virtual key.
        unsigned modifiers;
        BYTE virtualKey;
        const wchar_t* canonical;
    } cases[] = {
        {L"Ctrl+C", keys::kCtrl, 'C', L"Ctrl+C"},
        {L"Win+Shift+S", keys::kShift | keys::kWin, 'S', L"Shift+Win+S"},
        {L"alt+f4", keys::kAlt, VK_F4, L"Alt+F4"},
        {L"  win +\tp ", keys::kWin, 'P', L"Win+P"},
        {L"Win+Ctrl+Alt+Shift+Delete", keys::kCtrl | keys::kShift | keys::kAlt | keys::kWin, VK_DELETE,
         L"Ctrl+Shift+Alt+Win+Delete"},
        {L"Win", 0, VK_LWIN, L"Win"},
        {L"ctrl", 0, VK_LCONTROL, L"Ctrl"},
        {L"Shift", 0, VK_LSHIFT, L"Shift"},
        {L"ALT", 0, VK_LMENU, L"Alt"},
        {L"a", 0, 'A', L"A"},
        {L"0", 0, '0', L"0"},
        {L"Ctrl+9", keys::kCtrl, '9', L"Ctrl+9"},
        {L"F1", 0, VK_F1, L"F1"},
        {L"f24", 0, VK_F24, L"F24"},
        {L"Ctrl+Plus", keys::kCtrl, VK_OEM_PLUS, L"Ctrl+Plus"},
        {L"ctrl+minus", keys::kCtrl, VK_OEM_MINUS, L"Ctrl+Minus"},
        {L"Shift+Comma", keys::kShift, VK_OEM_COMMA, L"Shift+Comma"},
        {L"Period", 0, VK_OEM_PERIOD, L"Period"},
        {L"Win+Tab", keys::kWin, VK_TAB, L"Win+Tab"},
        {L"Space", 0, VK_SPACE, L"Space"},
        {L"Enter", 0, VK_RETURN, L"Enter"},
        {L"esc", 0, VK_ESCAPE, L"Esc"},
        {L"Backspace", 0, VK_BACK, L"Backspace"},
        {L"Insert", 0, VK_INSERT, L"Insert"},
        {L"Home", 0, VK_HOME, L"Home"},
        {L"End", 0, VK_END, L"End"},
        {L"pageup", 0, VK_PRIOR, L"PageUp"},
        {L"PageDown", 0, VK_NEXT, L"PageDown"},
        {L"Alt+Left", keys::kAlt, VK_LEFT, L"Alt+Left"},
        {L"Right", 0, VK_RIGHT, L"Right"},
        {L"Up", 0, VK_UP, L"Up"},
        {L"Down", 0, VK_DOWN, L"Down"},
        {L"PrintScreen", 0, VK_SNAPSHOT, L"PrintScreen"},
        {L"Pause", 0, VK_PAUSE, L"Pause"},
        {L"VolumeUp", 0, VK_VOLUME_UP, L"VolumeUp"},
        {L"VolumeDown", 0, VK_VOLUME_DOWN, L"VolumeDown"},
        {L"Mute", 0, VK_VOLUME_MUTE, L"Mute"},
        {L"PlayPause", 0, VK_MEDIA_PLAY_PAUSE, L"PlayPause"},
        {L"NextTrack", 0, VK_MEDIA_NEXT_TRACK, L"NextTrack"},
        {L"PrevTrack", 0, VK_MEDIA_PREV_TRACK, L"PrevTrack"},
        {L"Alt+BrowserBack", keys::kAlt, VK_BROWSER_BACK, L"Alt+BrowserBack"},
        {L"BrowserForward", 0, VK_BROWSER_FORWARD, L"BrowserForward"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
        KeyCombination combination;
        // Fatal, because the checks below read a combination that only a successful parse fills
        // in. A failure here also ends the test, so the rows after it are not run.
        ASSERT_TRUE(keys::ParseKeyCombination(c.text, &combination));
        EXPECT_EQ(combination.modifiers, c.modifiers);
        EXPECT_EQ(combination.virtualKey, c.virtualKey);
        EXPECT_EQ(keys::FormatKeyCombination(combination), c.canonical);
        // The one-step call must agree with parsing and formatting done separately above.
        EXPECT_EQ(keys::CanonicalKeyCombination(c.text), c.canonical);
        // The canonical form reads back as itself.
        EXPECT_EQ(keys::CanonicalKeyCombination(c.canonical), c.canonical);
    }
}

// Some rows differ from an accepted text by one detail. A tab counts as a blank but the line break
// in "Ctrl+C\n" does not; "F1" is a key but "F01" is not; the single digits are keys but "65" is
// not.
TEST(KeyCombination, RefusesEveryOtherText) {
    static const wchar_t* const cases[] = {
        L"",
        L"   ",
        L"+",
        L"Ctrl+",
        L"+C",
        L"Ctrl++C",
        L"Ctrl+C+",
        L"Ctrl+Ctrl+C",   // a modifier twice
        L"Shift+shift+S",
        L"Ctrl+Shift",    // no key: a modifier is a key only when named alone
        L"Ctrl+Win",
        L"C+V",           // two keys
        L"Ctrl+C+V",
        L"Ctrl+Alt",
        L"Control+C",     // not a name of the list
        L"Ctl+C",
        L"Ctrl+F0",
        L"Ctrl+F25",
        L"F100",
        L"F01",
        L"Ctrl+AB",
        L"Ctrl C",        // blanks inside a name
        L"Page Up",
        L"Ctrl+\u00c4",   // a letter outside A-Z
        L"Ctrl+\uff23",   // a full-width C
        L"Ctrl-C",
        L"65",            // a number is KeyPulse's other road, not a name
        L"Ctrl+C\n",
        L"\u0130nsert",   // the Turkish dotted capital I is not an ASCII i
    };
    for (const wchar_t* text : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << text << "\"");
        // The result starts with values that a refused text must leave alone. "Ctrl+C+V" begins
        // like a valid combination, so a parser that wrote into the result as it went along would
        // show here.
        KeyCombination sentinel;
        sentinel.modifiers = 0x55;
        sentinel.virtualKey = 0x77;
        EXPECT_FALSE(keys::ParseKeyCombination(text, &sentinel));
        EXPECT_EQ(sentinel.modifiers, 0x55u) << "a refused text changed the result";
        EXPECT_EQ(sentinel.virtualKey, 0x77);
        // An empty string is the refusal here; an accepted text gives at least a key's name.
        EXPECT_EQ(keys::CanonicalKeyCombination(text), L"");
    }
    // A null text is refused like a malformed one, and with nothing to store the result pointer
    // may be null too.
    EXPECT_FALSE(keys::ParseKeyCombination(nullptr, nullptr));
}

TEST(KeyCombination, AllowsAtMost259Characters) {
    // Blanks fill up all but the six characters of "Ctrl+C", so the length is exactly
    // kMaxCombinationChars. The limit counts the text as given, including the blanks that the
    // canonical form drops.
    const std::wstring longest = std::wstring(keys::kMaxCombinationChars - 6, L' ') + L"Ctrl+C";
    ASSERT_EQ(longest.size(), 259u);
    EXPECT_EQ(keys::CanonicalKeyCombination(longest.c_str()), L"Ctrl+C");
    // One more leading blank makes 260 characters. The text would otherwise be valid, so its
    // length alone is what refuses it.
    const std::wstring tooLong = L" " + longest;
    EXPECT_FALSE(keys::ParseKeyCombination(tooLong.c_str(), nullptr));
    const std::wstring farTooLong(100000, L'+');
    EXPECT_FALSE(keys::ParseKeyCombination(farTooLong.c_str(), nullptr));
}

// The parser cannot produce these combinations, but a caller can fill in the struct by hand.
// Writing "Ctrl+Win" for the first would give a text that the parser itself refuses.
TEST(KeyCombination, WritesNoTextForWhatIsNoCombination) {
    KeyCombination combination;
    combination.virtualKey = VK_LWIN;
    combination.modifiers = keys::kCtrl;
    EXPECT_EQ(keys::FormatKeyCombination(combination), L"") << "a modifier as the key after modifiers";
    combination.virtualKey = VK_CAPITAL;
    combination.modifiers = 0;
    EXPECT_EQ(keys::FormatKeyCombination(combination), L"") << "a key not in the list";
}

// The order the events go out in, with the modifiers as their left keys, and which carry the extended flag.
TEST(KeyCombination, ListsItsEventsModifiersAroundTheKey) {
    // Modifiers go down in canonical order, then the key goes down and up, then the modifiers come
    // up in reverse. With n modifiers that makes 2 * (n + 1) events: four for "Ctrl+C", ten with
    // all four modifiers. A modifier named alone is pressed and released as the key.
    static const struct {
        const wchar_t* text;
        std::vector<std::pair<BYTE, bool>> events;  // virtual key, up
    } cases[] = {
        {L"Ctrl+C", {{VK_LCONTROL, false}, {'C', false}, {'C', true}, {VK_LCONTROL, true}}},
        {L"Shift+Win+S",
         {{VK_LSHIFT, false}, {VK_LWIN, false}, {'S', false}, {'S', true}, {VK_LWIN, true}, {VK_LSHIFT, true}}},
        {L"Ctrl+Shift+Alt+Win+End",
         {{VK_LCONTROL, false},
          {VK_LSHIFT, false},
          {VK_LMENU, false},
          {VK_LWIN, false},
          {VK_END, false},
          {VK_END, true},
          {VK_LWIN, true},
          {VK_LMENU, true},
          {VK_LSHIFT, true},
          {VK_LCONTROL, true}}},
        {L"Win", {{VK_LWIN, false}, {VK_LWIN, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
        KeyCombination combination;
        ASSERT_TRUE(keys::ParseKeyCombination(c.text, &combination));
        keys::KeyEvent events[keys::kMaxCombinationEvents];
        // The caller owns the array and the return value says how many entries were filled, so the
        // loop below reads no further than that.
        const size_t count = keys::ListKeyEvents(combination, events);
        std::vector<std::pair<BYTE, bool>> listed;
        for (size_t i = 0; i < count; ++i) {
            listed.emplace_back(events[i].virtualKey, events[i].up);
        }
        EXPECT_EQ(listed, c.events);
    }
    // Windows uses the extended flag to tell keys such as the arrows, Home or Delete from the
    // numeric keypad keys that share their scan codes.
    for (BYTE key : {VK_LWIN, VK_DELETE, VK_INSERT, VK_HOME, VK_END, VK_PRIOR, VK_NEXT, VK_LEFT, VK_RIGHT, VK_UP,
                     VK_DOWN, VK_SNAPSHOT, VK_VOLUME_UP, VK_VOLUME_DOWN, VK_VOLUME_MUTE, VK_MEDIA_PLAY_PAUSE,
                     VK_MEDIA_NEXT_TRACK, VK_MEDIA_PREV_TRACK, VK_BROWSER_BACK, VK_BROWSER_FORWARD}) {
        EXPECT_TRUE(keys::IsExtendedKey(key)) << static_cast<int>(key);
    }
    // Enter here is the main one and Ctrl and Alt are the left ones; their keypad and right-hand
    // twins are the extended keys. The casts give the braced list a single element type, since 'C'
    // is a char and the VK_ constants are ints.
    for (BYTE key : {static_cast<BYTE>('C'), static_cast<BYTE>('0'), static_cast<BYTE>(VK_F4),
                     static_cast<BYTE>(VK_LCONTROL), static_cast<BYTE>(VK_LSHIFT), static_cast<BYTE>(VK_LMENU),
                     static_cast<BYTE>(VK_SPACE), static_cast<BYTE>(VK_RETURN), static_cast<BYTE>(VK_TAB),
                     static_cast<BYTE>(VK_ESCAPE), static_cast<BYTE>(VK_BACK), static_cast<BYTE>(VK_PAUSE),
                     static_cast<BYTE>(VK_OEM_PLUS), static_cast<BYTE>(VK_OEM_MINUS)}) {
        EXPECT_FALSE(keys::IsExtendedKey(key)) << static_cast<int>(key);
    }
}

}  // namespace

namespace {

TEST(KeyCombination, ListsEveryKeyOnceEachOneReadingBackAsItself) {
    const std::vector<BYTE> list = keys::CombinationKeys();
    std::set<BYTE> seen;
    for (BYTE key : list) {
        SCOPED_TRACE(static_cast<int>(key));
        EXPECT_TRUE(seen.insert(key).second) << "listed twice";
        const std::wstring name = keys::FormatKeyCombination({0, key});
        ASSERT_FALSE(name.empty());
        keys::KeyCombination read;
        // The name is read behind "Ctrl+" because a modifier's name would pass on its own: "Win"
        // is valid, "Ctrl+Win" is not.
        ASSERT_TRUE(keys::ParseKeyCombination((L"Ctrl+" + name).c_str(), &read));
        EXPECT_EQ(read.virtualKey, key);
    }
    // The order of the list is fixed at both ends, from the letter A to the last browser key.
    EXPECT_EQ(list.front(), 'A');
    EXPECT_EQ(list.back(), VK_BROWSER_FORWARD);
    EXPECT_EQ(seen.count(VK_LWIN), 0u) << "a modifier is no key after modifiers";
    EXPECT_EQ(seen.count(VK_F24), 1u);
}

// Keypad digits and the keypad's plus and minus map to their main-keyboard counterparts, so
// VK_NUMPAD7 gives '7'. Modifiers give 0 even though "Win" alone is a valid text, and so do keys
// outside the list, such as VK_CAPITAL.
TEST(KeyCombination, TakesAPressedKeyAsTheListsKey) {
    const struct {
        BYTE pressed;
        BYTE listed;  // 0: none
    } cases[] = {
        {'K', 'K'},           {'7', '7'},          {VK_F13, VK_F13},           {VK_NUMPAD7, '7'},
        {VK_NUMPAD0, '0'},    {VK_ADD, VK_OEM_PLUS}, {VK_SUBTRACT, VK_OEM_MINUS}, {VK_RETURN, VK_RETURN},
        {VK_ESCAPE, VK_ESCAPE}, {VK_LWIN, 0},       {VK_RWIN, 0},               {VK_CONTROL, 0},
        {VK_LCONTROL, 0},     {VK_SHIFT, 0},       {VK_MENU, 0},               {VK_CAPITAL, 0},
        {VK_DECIMAL, 0},      {VK_APPS, 0},        {0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pressed));
        EXPECT_EQ(keys::CombinationKeyOfPressedKey(c.pressed), c.listed);
    }
}

}  // namespace
