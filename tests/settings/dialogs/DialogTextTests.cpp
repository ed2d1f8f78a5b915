// What the dialog framework hands the system's boxes: a message box's text and caption from the language
// file (a text never used as a format), and the file dialog's filter list and title.
#include <gtest/gtest.h>

#include <string>

#include "AssignmentDialogFixture.h"
#include "FileDialog.h"
#include "Messages.h"
#include "SettingsTestSupport.h"
#include "TextKeys.h"

namespace {

using settingstest::AssignmentDialogTest;
using settingstest::MessageBoxAnswer;
using settingstest::TextFor;

class DialogTexts : public AssignmentDialogTest {};

TEST_F(DialogTexts, AKeysMessageShowsItsSubjectThenItsTextUnderTheMessagesCaption) {
    const struct {
        const char* what;
        const wchar_t* key;
        std::wstring languageText;
        std::wstring subject;
        std::wstring shown;
    } cases[] = {
        {"the text alone", L"MSG_NO_FOLDER", L"No such folder.", L"", L"No such folder."},
        {"a subject before it, a blank between", L"MSG_TWO_MORE_FILES", L"cannot be used.",
         L"\"C:\\My Tools\\Tool.exe\" --now", L"\"C:\\My Tools\\Tool.exe\" --now cannot be used."},
        // A language file is edited by users: its marks stand as they are.
        {"a format's marks", L"MSG_FILE_DIALOG_FAILED", L"%s %n %x %% %1", L"", L"%s %n %x %% %1"},
        {"a subject's marks", L"MSG_NO_FOLDER", L"No such folder.", L"%s%n", L"%s%n No such folder."},
    };
    std::map<std::wstring, std::wstring> texts;
    for (const auto& c : cases) {
        texts[c.key] = c.languageText;
    }
    // The two cases of MSG_NO_FOLDER share its text.
    ASSERT_EQ(texts.size(), 3u);
    WriteSettings(texts);
    SetRecord(1, 1, 1, L"", L"", L"", 1000, 0);
    Open(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxAnswer answer(window_, IDOK);
        EXPECT_EQ(settings::ShowKeyMessage(*program_, window_, c.key, MB_OK | MB_ICONINFORMATION, c.subject), IDOK);
        ASSERT_EQ(answer.shown, 1);
        EXPECT_EQ(answer.text, c.shown);
        EXPECT_EQ(answer.caption, TextFor(L"IDC_MSGBOX_TITLE"));
        EXPECT_TRUE(answer.hasOk);
        EXPECT_FALSE(answer.hasCancel);
    }
}

TEST_F(DialogTexts, AComposedMessageIsShownAsItStandsWithTheButtonsAsked) {
    SetRecord(1, 1, 1, L"", L"", L"", 1000, 0);
    Open(1);
    MessageBoxAnswer answer(window_, IDCANCEL);
    EXPECT_EQ(settings::ShowMessageText(*program_, window_, L"Remove?\r\n\r\n%s", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
    ASSERT_EQ(answer.shown, 1);
    EXPECT_EQ(answer.text, L"Remove?\r\n\r\n%s");
    EXPECT_EQ(answer.caption, TextFor(L"IDC_MSGBOX_TITLE"));
    EXPECT_TRUE(answer.hasOk);
    EXPECT_TRUE(answer.hasCancel);
}

TEST_F(DialogTexts, TheFileChoiceCarriesOneFilterEndedTwiceAndTheTitle) {
    const struct {
        const char* what;
        std::wstring filterName;
        const wchar_t* pattern;
    } cases[] = {
        {"a named filter", L"Settings files (*.reg)", L"*.reg"},
        {"a filter without a name", L"", L"*.exe"},
        {"a longer pattern", L"Programs", L"*.exe;*.com;*.bat;*.cmd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings({{L"IDS_TRANSFER_FILTER", c.filterName}, {L"IDS_EXPORT_TITLE", L"Export to %s"}});
        wchar_t path[MAX_PATH] = L"";
        HWND owner = GetDesktopWindow();
        settings::CFileChoice choice(*program_, owner, textkey::kTransferFilter, c.pattern, textkey::kExportTitle, path);
        const OPENFILENAMEW& given = choice.Get();
        EXPECT_EQ(given.lStructSize, sizeof(OPENFILENAMEW));
        EXPECT_EQ(given.hwndOwner, owner);
        EXPECT_EQ(given.lpstrFile, path);
        EXPECT_EQ(given.nMaxFile, static_cast<DWORD>(MAX_PATH));
        EXPECT_EQ(given.nFilterIndex, 1u);
        ASSERT_NE(given.lpstrFilter, nullptr);
        // The name, its zero, the pattern, its zero, and the zero that ends the list.
        const std::wstring pattern = c.pattern;
        const std::wstring expected = c.filterName + L'\0' + pattern + L'\0' + L'\0';
        EXPECT_EQ(std::wstring(given.lpstrFilter, expected.size()), expected);
        ASSERT_NE(given.lpstrTitle, nullptr);
        EXPECT_STREQ(given.lpstrTitle, L"Export to %s");
    }
}

}  // namespace
