// The assignment dialog's key combinations: the language file's combination entries, "Other key
// combination..." with its controls in the place of the entry views, what OK stores, what a reopened
// dialog shows, and the main dialog's row.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "AssignmentDialogFixture.h"
#include "KeyboardEvents.h"
#include "SettingsTestSupport.h"
#include "TextKeys.h"
#include "resource.h"

namespace {

using settingstest::AssignmentDialogTest;
using settingstest::MessageBoxAnswer;
using settingstest::TextFor;

// The fixture's five events, then two combinations (one written in another case and order).
const std::map<std::wstring, std::wstring> kWithCombinations = {
    {L"MY_KBEVENT_STR5", L"Copy"},        {L"MY_KBEVENT_EXP5", L"Copies"}, {L"MY_KBEVENT_KEYS5", L"ctrl + c"},
    {L"MY_KBEVENT_STR6", L"Screen Snip"}, {L"MY_KBEVENT_EXP6", L"Snips"},  {L"MY_KBEVENT_KEYS6", L"Win+Shift+S"},
};
constexpr int kCopyEntry = 5;
constexpr int kSnipEntry = 6;
constexpr int kOtherEntry = 7;

const int kCombinationControls[] = {IDC_KEYS_CTRL,      IDC_KEYS_SHIFT,       IDC_KEYS_ALT,
                                    IDC_KEYS_WIN,       IDC_KEYS_KEY_LABEL,   IDC_KEYS_KEY_LIST,
                                    IDC_KEYS_PRESS_LABEL, IDC_KEYS_PRESS,     IDC_KEYS_SHOWN_LABEL,
                                    IDC_KEYS_SHOWN};

class KeyCombinationDialogTest : public AssignmentDialogTest {
protected:
    KeyCombinationDialogTest() { WriteSettings(kWithCombinations); }

    int Selection(int id) const { return static_cast<int>(SendMessageW(Item(id), CB_GETCURSEL, 0, 0)); }
    // Chooses a list entry as a person does: the selection, then its notification.
    void Choose(int id, int entry) const {
        SendMessageW(Item(id), CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(id)));
    }
    // The key list's entry of a key's name.
    int KeyEntry(const wchar_t* name) const {
        return static_cast<int>(SendMessageW(Item(IDC_KEYS_KEY_LIST), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(name)));
    }
    void ExpectCombinationShown(bool shown) const {
        for (int id : kCombinationControls) {
            EXPECT_EQ(Visible(id), shown) << "control " << id;
        }
        EXPECT_EQ(Visible(IDC_ENTRY_LIST), !shown) << "the program list";
    }
    bool OkStores() {
        MessageBoxAnswer answer(window_, IDOK);
        Click(IDOK);
        EXPECT_EQ(answer.shown, 0) << testing::PrintToString(answer.text);
        return !IsOpen() && dialog_->GetResult() == IDOK;
    }
};

TEST_F(KeyCombinationDialogTest, AListedCombinationIsStoredInItsCanonicalTextAndSelectedAgain) {
    SetRecord(1, 1, 1, L"", L"", L"Brighter", 1000, 0);
    Open(1);
    EXPECT_EQ(Selection(IDC_ASSIGNMENT_KBEVENT_LIST), 0);
    ExpectCombinationShown(false);
    Choose(IDC_ASSIGNMENT_KBEVENT_LIST, kCopyEntry);
    EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"Copies");
    ExpectCombinationShown(false);
    ASSERT_TRUE(OkStores());
    EXPECT_STREQ(Record(1).Keys, L"Ctrl+C");
    EXPECT_EQ(Record(1).EnableAction, 1);

    Open(1);
    EXPECT_EQ(Selection(IDC_ASSIGNMENT_KBEVENT_LIST), kCopyEntry);
    // A single key's entry takes the combination away again.
    Choose(IDC_ASSIGNMENT_KBEVENT_LIST, 2);
    ASSERT_TRUE(OkStores());
    EXPECT_STREQ(Record(1).Keys, L"");
    EXPECT_EQ(Record(1).ScanCode, 33);
}

TEST_F(KeyCombinationDialogTest, AnyCombinationIsSetByTheBoxesTheKeyListOrAPressedKey) {
    SetRecord(2, 1, 1, L"", L"", L"", 1000, 0);
    Open(2);
    Choose(IDC_ASSIGNMENT_KBEVENT_LIST, kOtherEntry);
    ExpectCombinationShown(true);
    EXPECT_EQ(Text(IDC_KEYS_SHOWN), L"") << "no key and no modifier is no combination";

    // Win without pressing it: its box.
    Click(IDC_KEYS_WIN);
    EXPECT_EQ(Text(IDC_KEYS_SHOWN), L"Win") << "a modifier alone";
    Click(IDC_KEYS_CTRL);
    EXPECT_EQ(Text(IDC_KEYS_SHOWN), L"") << "two modifiers and no key";
    Choose(IDC_KEYS_KEY_LIST, KeyEntry(L"S"));
    EXPECT_EQ(Text(IDC_KEYS_SHOWN), L"Ctrl+Win+S");

    // A key pressed into the field (no modifier held here): the key, the boxes cleared.
    SendMessageW(Item(IDC_KEYS_PRESS), WM_KEYDOWN, VK_F7, 0);
    EXPECT_EQ(Text(IDC_KEYS_SHOWN), L"F7");
    EXPECT_FALSE(Checked(IDC_KEYS_CTRL));
    EXPECT_EQ(Selection(IDC_KEYS_KEY_LIST), KeyEntry(L"F7"));
    SendMessageW(Item(IDC_KEYS_PRESS), WM_KEYDOWN, VK_NUMPAD4, 0);
    EXPECT_EQ(Text(IDC_KEYS_SHOWN), L"4") << "the pad's digit is the digit";
    SendMessageW(Item(IDC_KEYS_PRESS), WM_KEYDOWN, VK_CAPITAL, 0);
    EXPECT_EQ(Text(IDC_KEYS_SHOWN), L"4") << "a key not in the list changes nothing";
    Click(IDC_KEYS_SHIFT);
    Click(IDC_KEYS_ALT);
    EXPECT_EQ(Text(IDC_KEYS_SHOWN), L"Shift+Alt+4");

    // The entry views come back in the application mode, and the controls go.
    Click(IDC_ASSIGNMENT_RADIO_APP);
    ExpectCombinationShown(false);
    Click(IDC_ASSIGNMENT_RADIO_KBEVENT);
    ExpectCombinationShown(true);
    ASSERT_TRUE(OkStores());
    EXPECT_STREQ(Record(2).Keys, L"Shift+Alt+4");
    EXPECT_EQ(Record(2).EnableAction, 1);
}

TEST_F(KeyCombinationDialogTest, OkRefusesAnIncompleteCombinationAndStaysOpen) {
    SetRecord(3, 1, 1, L"", L"", L"", 1000, 0);
    Open(3);
    Choose(IDC_ASSIGNMENT_KBEVENT_LIST, kOtherEntry);
    Click(IDC_KEYS_CTRL);
    Click(IDC_KEYS_SHIFT);
    MessageBoxAnswer answer(window_, IDOK);
    Click(IDOK);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_NE(answer.text.find(TextFor(textkey::kMsgKeysIncomplete)), std::wstring::npos)
        << testing::PrintToString(answer.text);
    EXPECT_TRUE(IsOpen());
    EXPECT_STREQ(Record(3).Keys, L"");
}

TEST_F(KeyCombinationDialogTest, AReopenedDialogShowsTheStoredCombination) {
    const struct {
        const wchar_t* stored;
        int entry;
        bool ctrl, shift, alt, win;
        const wchar_t* key;  // the key list's entry
        const wchar_t* shown;
    } cases[] = {
        {L"Shift+Win+S", kSnipEntry, false, false, false, false, nullptr, nullptr},
        {L"alt + f9", kOtherEntry, false, false, true, false, L"F9", L"Alt+F9"},
        {L"Win", kOtherEntry, false, false, false, true, nullptr, L"Win"},
        {L"Ctrl+Shift+Alt+Win+Minus", kOtherEntry, true, true, true, true, L"Minus", L"Ctrl+Shift+Alt+Win+Minus"},
        {L"Ctrl+Hyper", 0, false, false, false, false, nullptr, nullptr},  // no combination: the single key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.stored)));
        SetRecord(4, 1, 1, L"", L"", L"", 1000, 0);
        lstrcpynW(Record(4).Keys, c.stored, kTextChars);
        Open(4);
        EXPECT_EQ(Selection(IDC_ASSIGNMENT_KBEVENT_LIST), c.entry);
        ExpectCombinationShown(c.entry == kOtherEntry);
        if (c.shown) {
            EXPECT_EQ(Checked(IDC_KEYS_CTRL), c.ctrl);
            EXPECT_EQ(Checked(IDC_KEYS_SHIFT), c.shift);
            EXPECT_EQ(Checked(IDC_KEYS_ALT), c.alt);
            EXPECT_EQ(Checked(IDC_KEYS_WIN), c.win);
            EXPECT_EQ(Selection(IDC_KEYS_KEY_LIST), c.key ? KeyEntry(c.key) : 0);
            EXPECT_EQ(Text(IDC_KEYS_SHOWN), c.shown);
        }
        Close();
    }
}

TEST_F(KeyCombinationDialogTest, TheRowNamesTheCombination) {
    const struct {
        const wchar_t* keys;
        const wchar_t* explanation;
        int action;
        std::wstring row;
    } cases[] = {
        {L"Win+Shift+S", L"Snips", 1, L"Screen Snip (Shift+Win+S)"},
        {L"Alt+F9", L"My shortcut", 1, L"My shortcut (Alt+F9)"},
        {L"Alt+F9", L"", 1, L"Alt+F9"},
        {L"", L"Scrolls up", 1, L"Scrolls up"},
        {L"Ctrl+Hyper", L"Scrolls up", 1, L"Scrolls up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.keys)));
        SetRecord(1, 1, c.action, L"", L"", c.explanation, 33, 0);
        lstrcpynW(Record(1).Keys, c.keys, kTextChars);
        EXPECT_EQ(settings::KeyboardEventRowText(*program_, Record(1)), c.row);
    }
}

}  // namespace
