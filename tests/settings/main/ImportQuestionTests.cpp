// The import's question over every gesture: which held and double gestures it lists, in the settings key
// and in a program's own setting, and how it names them. No window: the lines alone.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ProgramCopies.h"
#include "TransferButtons.h"

namespace {

using settings::CProgramCopies;

GestureConfig Start(int enable, int action, const wchar_t* program, const wchar_t* folder = L"") {
    GestureConfig gesture = {};
    gesture.EnableButton = enable;
    gesture.EnableAction = action;
    lstrcpynW(gesture.Program, program, kTextChars);
    lstrcpynW(gesture.CurrentDir, folder, kTextChars);
    return gesture;
}

settings::ImportQuestionTexts Texts() {
    settings::ImportQuestionTexts texts;
    texts.folder = L"folder";
    texts.gesture[static_cast<int>(Gesture::Long)] = L"held:";
    texts.gesture[static_cast<int>(Gesture::Double)] = L"twice:";
    return texts;
}

// The settings key's gestures: each gesture whose start the import changes is a line of its own, named by
// its gesture; one it switches to a key, off or to nothing starts nothing to ask about.
TEST(ImportQuestion, ListsEachGestureOfTheSettingsKeyWhoseStartChanges) {
    const GestureConfig notepad = Start(1, 0, L"C:\\notepad.exe");
    const GestureConfig blank = {};
    const struct {
        const char* what;
        Gesture gesture;
        GestureConfig before;
        GestureConfig after;
        const wchar_t* line;  // null: none
    } cases[] = {
        {"a held gesture set to start a program", Gesture::Long, blank, notepad, L"2 held: \"C:\\notepad.exe\""},
        {"a double gesture's other program", Gesture::Double, notepad, Start(1, 0, L"C:\\calc.exe", L"C:\\W"),
         L"2 twice: \"C:\\calc.exe\" (folder \"C:\\W\")"},
        {"a held gesture switched on", Gesture::Long, Start(0, 0, L"C:\\notepad.exe"), notepad,
         L"2 held: \"C:\\notepad.exe\""},
        {"the same start", Gesture::Double, notepad, notepad, nullptr},
        {"a held gesture switched to a key", Gesture::Long, notepad, Start(1, 1, L"C:\\notepad.exe"), nullptr},
        {"a double gesture switched off", Gesture::Double, notepad, Start(0, 0, L"C:\\calc.exe"), nullptr},
        {"a hidden character shown plainly", Gesture::Long, blank, Start(1, 0, L"C:\\gpj.\u202Eexe"),
         L"2 held: \"C:\\gpj.\uFFFDexe\""},
    };
    CProgramCopies none;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonConfig before[kButtonCount] = {};
        ButtonConfig after[kButtonCount] = {};
        GestureOf(before[1], c.gesture) = c.before;
        GestureOf(after[1], c.gesture) = c.after;
        EXPECT_EQ(settings::ImportedStarts(before, after, none, none, Texts()), c.line ? c.line : L"");
    }
    // The press keeps its line as it was, before the gestures' lines of the same button.
    ButtonConfig before[kButtonCount] = {};
    ButtonConfig after[kButtonCount] = {};
    static_cast<GestureConfig&>(after[0]) = notepad;
    after[0].Double = Start(1, 0, L"C:\\calc.exe");
    after[4].Long = notepad;
    EXPECT_EQ(settings::ImportedStarts(before, after, none, none, Texts()),
              L"1: \"C:\\notepad.exe\"\r\n1 twice: \"C:\\calc.exe\"\r\n5 held: \"C:\\notepad.exe\"");
}

// A program's own gestures: the key owns each held or double gesture on its own; one it owns after the
// import and that starts another program than the program's own setting did is listed, with the program.
TEST(ImportQuestion, ListsEachGestureOfAProgramsKeyThatItOwnsAndWhoseStartChanges) {
    const auto values = [](std::initializer_list<std::pair<ButtonValue, Gesture>> numbers, Gesture programGesture,
                           const wchar_t* program) {
        transfer::ProgramValues key;
        key.name = L"a.exe";
        for (const auto& number : numbers) {
            const int index = transfer::ValueIndex(3, number.second, number.first);
            key.values.present[index] = true;
            key.values.number[index] = number.first == ButtonValue::EnableButton ? 1 : 0;
        }
        if (program) {
            const int index = transfer::ValueIndex(3, programGesture, ButtonValue::Program);
            key.values.present[index] = true;
            key.values.text[index] = program;
        }
        return key;
    };
    const struct {
        const char* what;
        transfer::ProgramValues stored;
        transfer::ProgramValues imported;
        const wchar_t* line;
    } cases[] = {
        {"a held gesture of its own that the file brings",
         values({}, Gesture::Press, nullptr),
         values({{ButtonValue::EnableButton, Gesture::Long}, {ButtonValue::EnableAction, Gesture::Long}}, Gesture::Long,
                L"C:\\held.exe"),
         L"a.exe 3 held: \"C:\\held.exe\""},
        {"its own double gesture's other program",
         values({{ButtonValue::EnableButton, Gesture::Double}, {ButtonValue::EnableAction, Gesture::Double}},
                Gesture::Double, L"C:\\old.exe"),
         values({}, Gesture::Double, L"C:\\new.exe"), L"a.exe 3 twice: \"C:\\new.exe\""},
        {"a program of a held gesture the key does not own: the agent does not start it",
         values({}, Gesture::Press, nullptr), values({{ButtonValue::EnableAction, Gesture::Long}}, Gesture::Long,
                                                     L"C:\\held.exe"),
         nullptr},
        {"the same own start",
         values({{ButtonValue::EnableButton, Gesture::Long}, {ButtonValue::EnableAction, Gesture::Long}}, Gesture::Long,
                L"C:\\held.exe"),
         values({{ButtonValue::EnableButton, Gesture::Long}}, Gesture::Long, L"C:\\held.exe"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CProgramCopies stored;
        stored.Merge({c.stored});
        CProgramCopies imported = stored;
        imported.Merge({c.imported});
        const ButtonConfig records[kButtonCount] = {};
        EXPECT_EQ(settings::ImportedStarts(records, records, stored, imported, Texts()), c.line ? c.line : L"");
    }
}

// The rule for one gesture's start, the same for the held and double gestures as for the press.
TEST(ImportQuestion, AGesturesStartCountsAsThePresssDoes) {
    const GestureConfig start = Start(1, 0, L"C:\\A.exe", L"C:\\W");
    EXPECT_TRUE(settings::ImportChangesStart(GestureConfig{}, start));
    EXPECT_FALSE(settings::ImportChangesStart(start, start));
    EXPECT_TRUE(settings::ImportChangesStart(start, Start(1, 0, L"C:\\A.exe", L"C:\\V")));
    EXPECT_TRUE(settings::ImportChangesStart(Start(0, 0, L"C:\\A.exe", L"C:\\W"), Start(5, 0, L"C:\\A.exe", L"C:\\W")))
        << "set by any number but 0";
    EXPECT_FALSE(settings::ImportChangesStart(GestureConfig{}, Start(1, 1, L"C:\\A.exe")));
}

}  // namespace
