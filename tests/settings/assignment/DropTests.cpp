// Files dropped on the assignment dialog's command-line field, with a real WM_DROPFILES handle built the
// way the shell builds it.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "AssignmentDialogFixture.h"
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
    void Drop(const std::vector<std::wstring>& files) { SendDroppedFiles(Item(IDC_ASSIGNMENT_CMDLINE), files); }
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
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(c.entry));
        EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), Explained(c.name));
        EXPECT_EQ(dialog_->GetState().SelectedPath, c.entry);
        EXPECT_EQ(GetFocus(), Item(IDC_ASSIGNMENT_CMDLINE));
    }
}

TEST_F(DropTest, AFileTheCatalogueDoesNotKnowIsShownAsDroppedWithNothingSelected) {
    for (int style : {0, 1}) {
        SCOPED_TRACE(style);
        OpenIn(style, calc_);
        ASSERT_FALSE(SelectedItems().empty());
        Drop({unknown_});
        EXPECT_TRUE(SelectedItems().empty());
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(unknown_));
        EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), Explained(L"Unknown Tool"));
        EXPECT_EQ(dialog_->GetState().SelectedPath, unknown_);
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
    ASSERT_TRUE(Visible(IDC_ENTRY_TREE));
    // "Writer.exe" from elsewhere: the tree item whose path has its title.
    Drop({writerCopy_});
    EXPECT_EQ(TreeSelection(), TreeItem(writer_));
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(writer_));
    EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), Explained(L"Writer"));
    EXPECT_STREQ(dialog_->GetState().SelectedDisplayName, L"Writer");

    Drop({unknown_});
    EXPECT_EQ(TreeSelection(), TreeItem(writer_)) << "the tree keeps its selection";
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(unknown_));
    EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), Explained(L"Unknown Tool"));
    EXPECT_EQ(dialog_->GetState().SelectedPath, unknown_);
    EXPECT_STREQ(dialog_->GetState().SelectedDisplayName, L"");
}

TEST_F(DropTest, TwoFilesAreRefusedWithAMessage) {
    for (int style : {0, 2}) {
        SCOPED_TRACE(style);
        OpenIn(style, calc_);
        const std::wstring commandLine = Text(IDC_ASSIGNMENT_CMDLINE);
        const std::wstring explanation = Text(IDC_ASSIGNMENT_EXPLANATION);
        MessageBoxAnswer answer(window_, IDOK);
        Drop({unknown_, writerCopy_});
        ASSERT_EQ(answer.shown, 1);
        EXPECT_EQ(answer.text, TextFor(L"MSG_TWO_MORE_FILES"));
        EXPECT_EQ(answer.caption, TextFor(L"IDC_MSGBOX_TITLE"));
        EXPECT_FALSE(answer.hasCancel);
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), commandLine);
        EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), explanation);
        EXPECT_EQ(dialog_->GetState().SelectedPath, calc_);
    }
}

TEST_F(DropTest, ADropWithoutFilesOrWithATooLongPathTakesNothing) {
    OpenIn(0, calc_);
    const std::wstring commandLine = Text(IDC_ASSIGNMENT_CMDLINE);
    // 300 characters: cut to the field's 259 it would name another file.
    Drop({L"C:\\" + std::wstring(290, L'x') + L"\\Tool.exe"});
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), commandLine);
    Drop({});
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), commandLine);
    EXPECT_EQ(dialog_->GetState().SelectedPath, calc_);
}

}  // namespace

namespace {

// A global block laid out by the test: a DROPFILES header with `offset` as its pFiles, then `names`
// (wide) as given, without any end added; what the allocator gave beyond that is filled with 'x', so no
// zero there ends a list by chance.
HGLOBAL MakeBlock(SIZE_T bytes, DWORD offset, const std::wstring& names) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!memory) {
        return nullptr;
    }
    auto* block = static_cast<BYTE*>(GlobalLock(memory));
    if (bytes >= sizeof(DROPFILES)) {
        auto* header = reinterpret_cast<DROPFILES*>(block);
        header->pFiles = offset;
        header->fWide = TRUE;
        const SIZE_T room = bytes > sizeof(DROPFILES) ? bytes - sizeof(DROPFILES) : 0;
        const SIZE_T copied = std::min(room, names.size() * sizeof(wchar_t));
        memcpy(block + sizeof(DROPFILES), names.data(), copied);
        memset(block + sizeof(DROPFILES) + copied, 'x', GlobalSize(memory) - sizeof(DROPFILES) - copied);
    }
    GlobalUnlock(memory);
    return memory;
}

}  // namespace

TEST_F(DropTest, AHandleThatIsNoDropBlockIsNeitherReadNorFreed) {
    const std::wstring name = writerCopy_;
    const SIZE_T named = sizeof(DROPFILES) + name.size() * sizeof(wchar_t);
    const struct {
        const char* what;
        SIZE_T bytes;
        DWORD offset;
        std::wstring names;
    } cases[] = {
        {"smaller than its header", sizeof(DROPFILES) - 4, 0, L""},
        {"names beyond the block", named + 4, static_cast<DWORD>(named + 64), name},
        {"names inside the header", named + 4, 4, name},
        // A name that runs to the end of the block without its ending zeros.
        {"a list without its end", named, sizeof(DROPFILES), name},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenIn(0, calc_);
        const std::wstring commandLine = Text(IDC_ASSIGNMENT_CMDLINE);
        const std::wstring explanation = Text(IDC_ASSIGNMENT_EXPLANATION);
        HGLOBAL block = MakeBlock(c.bytes, c.offset, c.names);
        ASSERT_NE(block, nullptr);
        EXPECT_FALSE(settings::IsValidDropBlock(static_cast<HDROP>(block)));
        SendMessageW(Item(IDC_ASSIGNMENT_CMDLINE), WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), commandLine);
        EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), explanation);
        EXPECT_GE(GlobalSize(block), c.bytes) << "still allocated: not the dialog's to free";
        GlobalFree(block);
    }
    // Neither a handle nor a pointer of any block.
    OpenIn(0, calc_);
    const std::wstring commandLine = Text(IDC_ASSIGNMENT_CMDLINE);
    for (const ULONG_PTR value : {static_cast<ULONG_PTR>(0), static_cast<ULONG_PTR>(0x1234)}) {
        SendMessageW(Item(IDC_ASSIGNMENT_CMDLINE), WM_DROPFILES, static_cast<WPARAM>(value), 0);
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), commandLine) << value;
    }
    // The same name as the shell lays it out is taken.
    HGLOBAL good = MakeBlock(named + 2 * sizeof(wchar_t), sizeof(DROPFILES), name + std::wstring(2, L'\0'));
    EXPECT_TRUE(settings::IsValidDropBlock(static_cast<HDROP>(good)));
    GlobalFree(good);
}

// A list that starts with its end holds no names, whatever the block holds after that end: the count
// is the dialog's own walk, not DragQueryFile's, which skips the first (empty) name and counts on.
TEST_F(DropTest, AListThatStartsWithItsEndIsNoFileWhateverFollowsIt) {
    const struct {
        const char* what;
        std::wstring names;
        UINT count;
    } cases[] = {
        {"names after the end", std::wstring(1, L'\0') + writerCopy_ + std::wstring(1, L'\0') + unknown_ +
                                    std::wstring(2, L'\0'), 0},
        {"one name", writerCopy_ + std::wstring(2, L'\0'), 1},
        {"two names", writerCopy_ + std::wstring(1, L'\0') + unknown_ + std::wstring(2, L'\0'), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SIZE_T bytes = sizeof(DROPFILES) + c.names.size() * sizeof(wchar_t);
        HGLOBAL block = MakeBlock(bytes, sizeof(DROPFILES), c.names);
        ASSERT_NE(block, nullptr);
        UINT count = 99;
        EXPECT_TRUE(settings::IsValidDropBlock(static_cast<HDROP>(block), &count));
        EXPECT_EQ(count, c.count);
        GlobalFree(block);
    }
    // Dropped, the first case changes nothing and shows no message.
    OpenIn(0, calc_);
    const std::wstring commandLine = Text(IDC_ASSIGNMENT_CMDLINE);
    MessageBoxAnswer answer(window_, IDOK);
    HGLOBAL block = MakeBlock(sizeof(DROPFILES) + (writerCopy_.size() + 3) * sizeof(wchar_t), sizeof(DROPFILES),
                              std::wstring(1, L'\0') + writerCopy_ + std::wstring(2, L'\0'));
    ASSERT_NE(block, nullptr);
    SendMessageW(Item(IDC_ASSIGNMENT_CMDLINE), WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
    EXPECT_EQ(answer.shown, 0);
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), commandLine);
    EXPECT_EQ(dialog_->GetState().SelectedPath, calc_);
}
