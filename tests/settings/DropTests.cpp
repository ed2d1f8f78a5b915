// Files dropped on the assignment dialog's command-line field, with a real WM_DROPFILES handle built the
// way the shell builds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ButtonDialogFixture.h"
#include "SettingsTestSupport.h"
#include "TextKeys.h"
#include "resource.h"

namespace {

using settingstest::ChoiceTest;
using settingstest::MessageBoxAnswer;
using settingstest::SendDroppedFiles;
using settingstest::TextFor;

class DropTest : public ChoiceTest {
protected:
    DropTest() {
        elsewhere_ = folder_.MakeDir(L"Drop Source");
        unknown_ = elsewhere_ + L"\\Unknown Tool.exe";
        // Titled like the catalogue's "Writer", named like its "Notes.txt": both found.
        writerCopy_ = elsewhere_ + L"\\Writer.exe";
        notesCopy_ = elsewhere_ + L"\\Notes.txt";
        for (const std::wstring* file : {&unknown_, &writerCopy_, &notesCopy_}) {
            testsupport::WriteUtf16File(*file, L"");
        }
    }
    void Drop(const std::vector<std::wstring>& files) { SendDroppedFiles(Item(IDC_BTNXXDLG_CMDLINE), files); }
    void OpenIn(int style, const std::wstring& program) {
        SetRecord(1, 1, 0, program, L"", L"Before", 1000, style);
        Open(1);
    }

    std::wstring elsewhere_, unknown_, writerCopy_, notesCopy_;
};

TEST_F(DropTest, AFileTheCatalogueKnowsIsSelectedInTheListAndShownAsTheEntry) {
    const struct {
        int style;
        std::wstring dropped;
        std::wstring entry;
        std::wstring name;
    } cases[] = {
        {0, writerCopy_, writer_, L"Writer"},       // its title is the entry's display name
        {1, notesCopy_, notes_, L"Notes.txt"},      // its file name is the entry's file name
        {0, chess_, chess_, L"Chess"},              // the entry's own path
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.dropped));
        OpenIn(c.style, calc_);
        Drop({c.dropped});
        EXPECT_EQ(SelectedItems(), std::vector<int>{CatalogueIndex(c.entry)});
        EXPECT_EQ(Text(IDC_BTNXXDLG_CMDLINE), Quoted(c.entry));
        EXPECT_EQ(Text(IDC_BTNXXDLG_EXPLANATION), Explained(c.name));
        EXPECT_EQ(dialog_->GetState().SelectedProgram, c.entry);
        EXPECT_EQ(GetFocus(), Item(IDC_BTNXXDLG_CMDLINE));
    }
}

TEST_F(DropTest, AFileTheCatalogueDoesNotKnowIsShownAsDroppedWithNothingSelected) {
    for (int style : {0, 1}) {
        SCOPED_TRACE(style);
        OpenIn(style, calc_);
        ASSERT_FALSE(SelectedItems().empty());
        Drop({unknown_});
        EXPECT_TRUE(SelectedItems().empty());
        EXPECT_EQ(Text(IDC_BTNXXDLG_CMDLINE), Quoted(unknown_));
        EXPECT_EQ(Text(IDC_BTNXXDLG_EXPLANATION), Explained(L"Unknown Tool"));
        EXPECT_EQ(dialog_->GetState().SelectedProgram, unknown_);
        EXPECT_EQ(dialog_->GetState().SavedExplanation, Explained(L"Unknown Tool"));
        EXPECT_STREQ(dialog_->GetState().SelectedDisplayName, L"");
        // OK stores the dropped program.
        Click(IDOK);
        ASSERT_FALSE(IsOpen());
        EXPECT_EQ(Record(1).Program, unknown_);
        EXPECT_EQ(Record(1).Explanation, Explained(L"Unknown Tool"));
    }
}

TEST_F(DropTest, InTheTreeAKnownFileSelectsItsItemAndAnUnknownOneLeavesTheSelection) {
    OpenIn(2, calc_);
    ASSERT_TRUE(Visible(IDC_PROGRAM_TREE));
    // "Writer.exe" from elsewhere: the tree item whose path has its title.
    Drop({writerCopy_});
    EXPECT_EQ(TreeSelection(), TreeItem(writer_));
    EXPECT_EQ(Text(IDC_BTNXXDLG_CMDLINE), Quoted(writer_));
    EXPECT_EQ(Text(IDC_BTNXXDLG_EXPLANATION), Explained(L"Writer"));
    EXPECT_STREQ(dialog_->GetState().SelectedDisplayName, L"Writer");

    Drop({unknown_});
    EXPECT_EQ(TreeSelection(), TreeItem(writer_)) << "the tree keeps its selection";
    EXPECT_EQ(Text(IDC_BTNXXDLG_CMDLINE), Quoted(unknown_));
    EXPECT_EQ(Text(IDC_BTNXXDLG_EXPLANATION), Explained(L"Unknown Tool"));
    EXPECT_EQ(dialog_->GetState().SelectedProgram, unknown_);
    EXPECT_STREQ(dialog_->GetState().SelectedDisplayName, L"");
}

TEST_F(DropTest, TwoFilesAreRefusedWithAMessage) {
    for (int style : {0, 2}) {
        SCOPED_TRACE(style);
        OpenIn(style, calc_);
        const std::wstring commandLine = Text(IDC_BTNXXDLG_CMDLINE);
        const std::wstring explanation = Text(IDC_BTNXXDLG_EXPLANATION);
        MessageBoxAnswer answer(window_, IDOK);
        Drop({unknown_, writerCopy_});
        ASSERT_EQ(answer.shown, 1);
        EXPECT_EQ(answer.text, TextFor(L"MSG_TWO_MORE_FILES"));
        EXPECT_EQ(answer.caption, TextFor(L"IDC_MSGBOX_TITLE"));
        EXPECT_FALSE(answer.hasCancel);
        EXPECT_EQ(Text(IDC_BTNXXDLG_CMDLINE), commandLine);
        EXPECT_EQ(Text(IDC_BTNXXDLG_EXPLANATION), explanation);
        EXPECT_EQ(dialog_->GetState().SelectedProgram, calc_);
    }
}

TEST_F(DropTest, ADropWithoutFilesOrWithATooLongPathTakesNothing) {
    OpenIn(0, calc_);
    const std::wstring commandLine = Text(IDC_BTNXXDLG_CMDLINE);
    // 300 characters: cut to the field's 259 it would name another file.
    Drop({L"C:\\" + std::wstring(290, L'x') + L"\\Tool.exe"});
    EXPECT_EQ(Text(IDC_BTNXXDLG_CMDLINE), commandLine);
    Drop({});
    EXPECT_EQ(Text(IDC_BTNXXDLG_CMDLINE), commandLine);
    EXPECT_EQ(dialog_->GetState().SelectedProgram, calc_);
}

}  // namespace
