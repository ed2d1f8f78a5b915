// The main dialog, created from its real template in this process and driven with messages as a user
// would drive it: clicks on its check boxes and buttons, the Default confirmation answered by clicking
// the message box's button. The settings go to a registry key of the test's own.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <cstring>

#include "DevicePicture.h"
#include "MainDialog.h"
#include "MainDialogFixture.h"
#include "SettingsTestSupport.h"
#include "StartMenuFixture.h"
#include "StartMenu.h"
#include "TestSupport.h"
#include "TextKeys.h"
#include "resource.h"

namespace {

using settings::CMainDialog;
using settings::CSettingsProgram;
using settings::kButtonRows;
using settingstest::MessageBoxAnswer;
using settingstest::TextFor;

// The main dialog with the assignment dialog replaced by what a test wants done to the working records.
class TestMainDialog : public CMainDialog {
public:
    using CMainDialog::CMainDialog;
    std::function<void(settings::CWorkingSettings&, int button)> onAssignmentDialog;
    int buttonDialogCalls = 0;
    int buttonSeen = -1;

protected:
    INT_PTR RunAssignmentDialog(int button) override {
        ++buttonDialogCalls;
        buttonSeen = button;
        if (onAssignmentDialog) {
            onAssignmentDialog(GetWorking(), button);
        }
        return 0;
    }
};

class MainDialog : public settingstest::MainDialogFixture<TestMainDialog> {
protected:
    void Open() {
        dialog_ = std::make_unique<TestMainDialog>(*program_);
        window_ = dialog_->Create(GetModuleHandleW(nullptr), IDD_DIALOG1, nullptr);
        ASSERT_NE(window_, nullptr) << "error " << GetLastError();
    }
    bool Checked(int id) const { return IsDlgButtonChecked(window_, id) == BST_CHECKED; }
    bool Enabled(int id) const { return IsWindowEnabled(GetDlgItem(window_, id)) != FALSE; }
    std::wstring Name(int button, const wchar_t* value) const {
        return testsupport::Format(L"Btn%d%ls", button, value);
    }
    // Stores a button whose record the dialog shows as it is (it has a program).
    void StoreButton(int button, DWORD enable, DWORD action, const std::wstring& program, const std::wstring& explanation) {
        key_.SetDword(Name(button, L"EnableButton").c_str(), enable);
        key_.SetDword(Name(button, L"EnableAction").c_str(), action);
        key_.SetString(Name(button, L"Program").c_str(), program);
        key_.SetString(Name(button, L"Explanation").c_str(), explanation);
        key_.SetString(Name(button, L"CmdLine").c_str(), L"--stored");
        key_.SetDword(Name(button, L"ScanCode").c_str(), 77);
        key_.SetDword(Name(button, L"ViewStyle").c_str(), 1);
        key_.SetString(Name(button, L"CurrentDir").c_str(), L"C:\\Stored");
    }
    // The row of `index` shows the button as enabled or disabled, with that action and explanation.
    void ExpectRow(int index, bool enabled, const wchar_t* actionKey, const std::wstring& explanation) {
        const settings::ButtonRow& row = kButtonRows[index];
        EXPECT_EQ(Checked(row.CheckId), enabled) << "row " << index;
        EXPECT_EQ(Enabled(row.ButtonId), enabled) << "row " << index;
        EXPECT_EQ(Enabled(row.ActionLabelId), enabled) << "row " << index;
        EXPECT_EQ(Enabled(row.ExplanationLabelId), enabled) << "row " << index;
        EXPECT_EQ(Text(row.ActionLabelId), TextFor(actionKey)) << "row " << index;
        EXPECT_EQ(Text(row.ExplanationLabelId), explanation) << "row " << index;
    }

};

TEST_F(MainDialog, ShowsTheStoredRecordsAndTheSoundMode) {
    StoreButton(1, 1, 0, L"C:\\Apps\\Mail.exe", L"Reads mail");
    StoreButton(2, 0, 1, L"KeyPulse.exe", L"Pages up");
    StoreButton(3, 1, 1, L"KeyPulse.exe", L"100% sure %s %n");
    StoreButton(4, 1, 7, L"KeyPulse.exe", L"Any action but 0 is a keyboard event");
    StoreButton(5, 2, 0, L"C:\\Apps\\Two.exe", L"Only 1 enables");
    key_.SetDword(L"SoundModeSet", 1);
    Open();

    ExpectRow(0, true, textkey::kActionApplication, L"Reads mail");
    ExpectRow(1, false, textkey::kActionKeyboardEvent, L"Pages up");
    ExpectRow(2, true, textkey::kActionKeyboardEvent, L"100% sure %s %n");
    ExpectRow(3, true, textkey::kActionKeyboardEvent, L"Any action but 0 is a keyboard event");
    ExpectRow(4, false, textkey::kActionApplication, L"Only 1 enables");
    EXPECT_TRUE(Checked(IDC_CHECK_SOUND_MODE_SET));
    // The records are the stored values; the unchecked row keeps 0 in its record.
    EXPECT_STREQ(dialog_->GetWorking().Records()[0].Program, L"C:\\Apps\\Mail.exe");
    EXPECT_STREQ(dialog_->GetWorking().Records()[0].CurrentDir, L"C:\\Stored");
    EXPECT_EQ(dialog_->GetWorking().Records()[0].ViewStyle, 1);
    EXPECT_EQ(dialog_->GetWorking().Records()[1].EnableButton, 0);
    EXPECT_EQ(dialog_->GetWorking().Records()[4].EnableButton, 0);
    EXPECT_EQ(dialog_->buttonDialogCalls, 0) << "no assignment dialog runs";
}

TEST_F(MainDialog, TheSoundBoxIsCheckedOnlyForExactlyOne) {
    const struct {
        DWORD stored;
        bool checked;
    } cases[] = {{1, true}, {0, false}, {2, false}};
    for (const auto& c : cases) {
        key_.SetDword(L"SoundModeSet", c.stored);
        Open();
        EXPECT_EQ(Checked(IDC_CHECK_SOUND_MODE_SET), c.checked) << c.stored;
        dialog_.reset();
    }
}

TEST_F(MainDialog, AFirstRunSeedsTheDefaultsAndShowsThem) {
    Open();
    for (int index = 0; index < 5; ++index) {
        const int button = index + 1;
        ExpectRow(index, button != 2, button % 2 ? textkey::kActionKeyboardEvent : textkey::kActionApplication,
                  testsupport::Format(L"Default explanation %d", button));
        EXPECT_EQ(key_.Get(Name(button, L"ViewStyle").c_str()).AsDword(), 0u);
    }
    EXPECT_FALSE(Checked(IDC_CHECK_SOUND_MODE_SET)) << "the settings file's default sound mode is 0";
    EXPECT_EQ(key_.Get(L"SoundModeSet").AsDword(), 0u);
}

TEST_F(MainDialog, UncheckingARowGreysItsButtonAndLabelsAndCheckingEnablesThem) {
    for (int button = 1; button <= 5; ++button) {
        StoreButton(button, 1, 0, L"C:\\Apps\\Tool.exe", L"Tool");
    }
    Open();
    for (int index = 0; index < 5; ++index) {
        const settings::ButtonRow& row = kButtonRows[index];
        Click(row.CheckId);
        EXPECT_FALSE(Checked(row.CheckId)) << index;
        EXPECT_FALSE(Enabled(row.ButtonId)) << index;
        EXPECT_FALSE(Enabled(row.ActionLabelId)) << index;
        EXPECT_FALSE(Enabled(row.ExplanationLabelId)) << index;
        EXPECT_EQ(dialog_->GetWorking().Records()[index].EnableButton, 0) << index;
        for (int other = 0; other < 5; ++other) {
            if (other != index) {
                EXPECT_TRUE(Enabled(kButtonRows[other].ButtonId)) << "row " << other << " stays as it was";
            }
        }
        Click(row.CheckId);
        EXPECT_TRUE(Checked(row.CheckId)) << index;
        EXPECT_TRUE(Enabled(row.ButtonId)) << index;
        EXPECT_TRUE(Enabled(row.ActionLabelId)) << index;
        EXPECT_TRUE(Enabled(row.ExplanationLabelId)) << index;
        EXPECT_EQ(dialog_->GetWorking().Records()[index].EnableButton, 1) << index;
    }
    EXPECT_EQ(key_.Get(L"Btn1EnableButton").AsDword(), 1u) << "nothing is stored before OK";
}

TEST_F(MainDialog, AButtonsPushButtonRunsItsDialogAndRefreshesTheRow) {
    for (int button = 1; button <= 5; ++button) {
        StoreButton(button, 1, 1, L"KeyPulse.exe", L"Before");
    }
    Open();
    for (int index = 0; index < 5; ++index) {
        dialog_->onAssignmentDialog = [](settings::CWorkingSettings& working, int button) {
            ButtonConfig& record = working.Records()[button - 1];
            record.EnableAction = 0;
            lstrcpyW(record.Explanation, testsupport::Format(L"Chosen for %d", button).c_str());
        };
        dialog_->buttonDialogCalls = 0;
        Click(kButtonRows[index].ButtonId);
        EXPECT_EQ(dialog_->buttonDialogCalls, 1);
        EXPECT_EQ(dialog_->buttonSeen, index + 1) << "the assignment dialog runs for the row's button";
        ExpectRow(index, true, textkey::kActionApplication, testsupport::Format(L"Chosen for %d", index + 1));
    }
}

TEST_F(MainDialog, AnEmptyStoredProgramShowsItsDefaultsAtEveryRefresh) {
    StoreButton(4, 0, 1, L"", L"Stale explanation");
    Open();
    // At the start: button 4's defaults (enabled, a program, its explanation); Program itself stays empty.
    ExpectRow(3, true, textkey::kActionApplication, L"Default explanation 4");
    EXPECT_STREQ(dialog_->GetWorking().Records()[3].Program, L"");
    EXPECT_STREQ(dialog_->GetWorking().Records()[3].CmdLine, L"--default 4");
    EXPECT_EQ(dialog_->GetWorking().Records()[3].ScanCode, 204);
    EXPECT_STREQ(dialog_->GetWorking().Records()[3].CurrentDir, L"C:\\Stored") << "CurrentDir is no default of the refresh";
    EXPECT_EQ(dialog_->GetWorking().Records()[3].ViewStyle, 1);

    // After its assignment dialog, even when that dialog changed the record but left Program empty.
    dialog_->onAssignmentDialog = [](settings::CWorkingSettings& working, int) {
        ButtonConfig& record = working.Records()[3];
        record.EnableButton = 0;
        record.EnableAction = 1;
        lstrcpyW(record.Explanation, L"Changed in the dialog");
    };
    Click(IDC_BUTTON4);
    ExpectRow(3, true, textkey::kActionApplication, L"Default explanation 4");

    // A row with a program is shown as its record says.
    dialog_->onAssignmentDialog = [](settings::CWorkingSettings& working, int) {
        ButtonConfig& record = working.Records()[3];
        lstrcpyW(record.Program, L"C:\\Chosen.exe");
        record.EnableButton = 0;
        lstrcpyW(record.Explanation, L"Changed in the dialog");
    };
    Click(IDC_BUTTON4);
    EXPECT_FALSE(Checked(IDC_CHECK4));
    EXPECT_EQ(Text(IDC_ITEM4_EXPLANATION), L"Changed in the dialog");
}

TEST_F(MainDialog, DefaultAsksFirstAndCancelKeepsEverything) {
    StoreButton(1, 0, 0, L"C:\\Apps\\Mine.exe", L"Mine");
    Open();
    {
        MessageBoxAnswer answer(window_, IDCANCEL);
        Click(IDC_DEFAULT);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(answer.text, TextFor(textkey::kMsgLoadDefault));
        EXPECT_EQ(answer.caption, TextFor(textkey::kMsgBoxTitle));
        EXPECT_TRUE(answer.hasOk);
        EXPECT_TRUE(answer.hasCancel);
    }
    ExpectRow(0, false, textkey::kActionApplication, L"Mine");
    EXPECT_STREQ(dialog_->GetWorking().Records()[0].Program, L"C:\\Apps\\Mine.exe");
    EXPECT_FALSE(Checked(IDC_CHECK_SOUND_MODE_SET));
}

TEST_F(MainDialog, DefaultThenCancelLeavesTheRegistryUnchanged) {
    StoreButton(1, 0, 0, L"C:\\Apps\\Mine.exe", L"Mine");
    key_.SetDword(L"SoundModeSet", 0);
    Open();
    const auto before = Registry();
    {
        MessageBoxAnswer answer(window_, IDOK);
        Click(IDC_DEFAULT);
        ASSERT_EQ(answer.shown, 1);
    }
    // The dialog shows the defaults, the sound switched on...
    ExpectRow(0, true, textkey::kActionKeyboardEvent, L"Default explanation 1");
    ExpectRow(1, false, textkey::kActionApplication, L"Default explanation 2");
    EXPECT_TRUE(Checked(IDC_CHECK_SOUND_MODE_SET));
    // ...and Cancel throws them away.
    Click(IDCANCEL);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(dialog_->GetResult(), 0);
    EXPECT_EQ(dialog_->GetSmallIcon(), nullptr) << "the icons go with the dialog";
    EXPECT_EQ(dialog_->GetLargeIcon(), nullptr);
    EXPECT_EQ(Registry(), before);
}

TEST_F(MainDialog, DefaultThenOkSavesTheDefaultsWithViewStyleAndCurrentDirUntouchedAndTheSoundOn) {
    for (int button = 1; button <= 5; ++button) {
        StoreButton(button, button == 2 ? 1 : 0, 0, L"C:\\Apps\\Mine.exe", L"Mine");
        key_.SetDword(Name(button, L"ViewStyle").c_str(), 2);
        key_.SetString(Name(button, L"CurrentDir").c_str(), testsupport::Format(L"C:\\Work%d", button));
    }
    key_.SetDword(L"SoundModeSet", 0);
    Open();
    {
        MessageBoxAnswer answer(window_, IDOK);
        Click(IDC_DEFAULT);
        ASSERT_EQ(answer.shown, 1);
    }
    Click(IDOK);
    EXPECT_FALSE(IsWindow(window_));

    for (int button = 1; button <= 5; ++button) {
        const bool keyboard = button % 2 == 1;
        EXPECT_EQ(key_.Get(Name(button, L"EnableButton").c_str()).AsDword(), button == 2 ? 0u : 1u) << button;
        EXPECT_EQ(key_.Get(Name(button, L"EnableAction").c_str()).AsDword(), keyboard ? 1u : 0u) << button;
        EXPECT_EQ(key_.Get(Name(button, L"Program").c_str()).AsString(),
                  keyboard ? std::wstring(L"KeyPulse.exe") : testsupport::Format(L"C:\\Default\\Tool%d.exe", button));
        EXPECT_EQ(key_.Get(Name(button, L"CmdLine").c_str()).AsString(), testsupport::Format(L"--default %d", button));
        EXPECT_EQ(key_.Get(Name(button, L"ScanCode").c_str()).AsDword(), 200u + button);
        EXPECT_EQ(key_.Get(Name(button, L"Explanation").c_str()).AsString(),
                  testsupport::Format(L"Default explanation %d", button));
        EXPECT_EQ(key_.Get(Name(button, L"ViewStyle").c_str()).AsDword(), 2u) << button;
        EXPECT_EQ(key_.Get(Name(button, L"CurrentDir").c_str()).AsString(), testsupport::Format(L"C:\\Work%d", button));
    }
    const auto sound = key_.Get(L"SoundModeSet");
    EXPECT_EQ(sound.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(sound.AsDword(), 1u);
}

TEST_F(MainDialog, OkSavesTheRowsAndTheSoundBoxButNeverCurrentDir) {
    for (int button = 1; button <= 5; ++button) {
        StoreButton(button, 1, 0, L"C:\\Apps\\Tool.exe", L"Tool");
    }
    key_.SetDword(L"SoundModeSet", 1);
    Open();
    Click(IDC_CHECK3);
    Click(IDC_CHECK_SOUND_MODE_SET);
    lstrcpyW(dialog_->GetWorking().Records()[0].CurrentDir, L"C:\\Changed");  // only the seeding ever writes it
    Click(IDOK);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(key_.Get(L"Btn3EnableButton").AsDword(), 0u);
    EXPECT_EQ(key_.Get(L"Btn4EnableButton").AsDword(), 1u);
    EXPECT_EQ(key_.Get(L"SoundModeSet").AsDword(), 0u);
    EXPECT_EQ(key_.Get(L"Btn1CurrentDir").AsString(), L"C:\\Stored");
}

TEST_F(MainDialog, CancelEscapeAndTheCloseBoxSaveNothing) {
    const UINT closers[] = {0, 1};
    for (UINT closer : closers) {
        StoreButton(1, 1, 0, L"C:\\Apps\\Tool.exe", L"Tool");
        Open();
        Click(IDC_CHECK1);
        const auto before = Registry();
        if (closer == 0) {
            // The close box: the dialog manager posts itself Cancel.
            SendMessageW(window_, WM_CLOSE, 0, 0);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&message);
            }
        } else {
            SendMessageW(window_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);  // Escape
        }
        EXPECT_FALSE(IsWindow(window_)) << closer;
        EXPECT_EQ(Registry(), before) << closer;
        EXPECT_EQ(key_.Get(L"Btn1EnableButton").AsDword(), 1u) << closer;
        dialog_.reset();
    }
}

TEST_F(MainDialog, ItsDestructionEmptiesTheCatalogue) {
    Open();
    EXPECT_EQ(dialog_->GetDevicePicture().Control, GetDlgItem(window_, IDC_DEVICE_PICTURE));
    CStartMenuCatalogue& catalogue = program_->GetCatalogue();
    if (catalogue.GetCount() == 0) {
        catalogue.AddCatalogueEntry(L"C:\\stand-in.lnk");  // the prefix's own Start Menu may well be empty
    }
    Click(IDCANCEL);
    EXPECT_EQ(catalogue.GetCount(), 0u);
}

TEST_F(MainDialog, AStartMenuWithAFolderLinkedToItselfStillOpensAndListsTheRest) {
    testsupport::StartMenuFixture menus;
    menus.MakeFolder(menus.Common(), L"Programs");
    const std::wstring tool = menus.MakeFile(menus.Common(), L"Programs\\Tool.lnk");
    const std::wstring mine = menus.MakeFile(menus.User(), L"Mine.lnk");
    // Two links: each level of the loop doubles the folders to list, so an unbounded scan never ends.
    testsupport::FolderLink loop(menus.Common() + L"\\Programs\\Loop", menus.Common());
    testsupport::FolderLink again(menus.Common() + L"\\Again", menus.Common());
    ASSERT_TRUE(loop.Made() && again.Made());
    Open();
    ASSERT_TRUE(IsWindow(window_));
    std::vector<std::wstring> listed;
    for (unsigned i = 0; i < program_->GetCatalogue().GetCount(); ++i) {
        listed.push_back(program_->GetCatalogue().GetEntry(i).Path.Get());
    }
    EXPECT_EQ(listed, (std::vector<std::wstring>{tool, mine}));
    Click(IDCANCEL);
}

TEST_F(MainDialog, AStartMenuOfEndlessEmptyFoldersStillOpensWithTheScanEndedAtItsBudget) {
    testsupport::StartMenuFixture menus;
    const std::wstring root = menus.MakeFolder(menus.Common(), L"Programs\\Empty");
    menus.MakeEmptyFolders(root, 20000);
    menus.MakeFile(menus.User(), L"After.lnk");
    Open();
    ASSERT_TRUE(IsWindow(window_));
    // Every folder counts toward the budget, empty or not; the user's Start Menu comes after it.
    EXPECT_EQ(program_->GetCatalogue().GetScanned(), kCatalogueScanBudget);
    EXPECT_EQ(program_->GetCatalogue().GetCount(), 0u);
    Click(IDCANCEL);
    menus.RemoveLargeFolder(root);
}

// The working records' values that a failed save must leave as the user chose them.
TEST_F(MainDialog, AFailedSaveSaysSoAndKeepsTheDialogOpenWithTheChoices) {
    for (int button = 1; button <= 5; ++button) {
        StoreButton(button, 1, 0, L"C:\\Apps\\Tool.exe", L"Tool");
    }
    key_.SetDword(L"SoundModeSet", 0);
    Open();
    Click(IDC_CHECK2);
    Click(IDC_CHECK_SOUND_MODE_SET);
    const auto before = Registry();
    {
        settingstest::ReadOnlyKey readOnly(key_.SubKey());
        ASSERT_TRUE(readOnly.Applied());
        MessageBoxAnswer answer(window_, IDOK);
        Click(IDOK);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(answer.text, TextFor(L"MSG_SAVE_FAILED"));
        EXPECT_EQ(answer.caption, TextFor(L"IDC_MSGBOX_TITLE"));
        ASSERT_TRUE(IsWindow(window_)) << "the dialog stays open";
        EXPECT_FALSE(Checked(IDC_CHECK2));
        EXPECT_TRUE(Checked(IDC_CHECK_SOUND_MODE_SET));
        EXPECT_EQ(dialog_->GetWorking().Records()[1].EnableButton, 0);
        EXPECT_EQ(Registry(), before);
    }
    // Writable again, the same OK saves what the dialog still shows.
    Click(IDOK);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(key_.Get(L"Btn2EnableButton").AsDword(), 0u);
    EXPECT_EQ(key_.Get(L"SoundModeSet").AsDword(), 1u);
}

// The colour at (x, y) of a drawable 24-bit image, top row 0.
COLORREF PixelOf(const CcBitmap& image, int x, int y) {
    const BITMAPINFOHEADER& info = *image.InfoHeader();
    const DWORD rowSize = CcBitmapRowSize(24, static_cast<DWORD>(info.biWidth));
    const BYTE* pixel = image.Bits() + (info.biHeight - 1 - y) * rowSize + 3 * x;
    return RGB(pixel[2], pixel[1], pixel[0]);
}

// Points of the 193 x 90 drawing and their colours: the ground, the panel, the five button squares and
// the mark in the top right corner.
const struct {
    int x, y;
    COLORREF colour;
} kPicturePoints[] = {
    {0, 0, RGB(0xC8, 0xC8, 0xC8)},    {96, 50, RGB(0x1E, 0x3A, 0x5F)},  {13, 30, RGB(0xFF, 0xFF, 0xFF)},
    {13, 54, RGB(0xFF, 0xFF, 0xFF)},  {13, 77, RGB(0xFF, 0xFF, 0xFF)},  {179, 54, RGB(0xFF, 0xFF, 0xFF)},
    {179, 77, RGB(0xFF, 0xFF, 0xFF)}, {178, 9, RGB(0x6F, 0xD0, 0x6F)},
};

TEST_F(MainDialog, TheDevicePictureFillsItsControlAndNeverChanges) {
    Open();
    HWND picture = GetDlgItem(window_, IDC_DEVICE_PICTURE);
    RECT client = {};
    GetClientRect(picture, &client);
    ASSERT_EQ(dialog_->GetDevicePicture().Control, picture);
    const CcBitmap& cache = dialog_->GetDevicePicture().Cache;
    const CcBitmapFilter& buffer = dialog_->GetDevicePicture().PaintBuffer;
    ASSERT_NE(cache.InfoHeader(), nullptr);
    ASSERT_NE(buffer.InfoHeader(), nullptr);
    EXPECT_EQ(cache.InfoHeader()->biWidth, client.right);
    EXPECT_EQ(cache.InfoHeader()->biHeight, client.bottom);
    EXPECT_EQ(buffer.InfoHeader()->biWidth, client.right);
    EXPECT_EQ(buffer.InfoHeader()->biHeight, client.bottom);
    EXPECT_EQ(Text(IDC_DEVICE_PICTURE), L"IDS_DISPLAY") << "the control's text is never replaced";

    auto scaled = [&](int x, int y) {
        return POINT{static_cast<LONG>((2 * x + 1) * client.right / (2 * 193)),
                     static_cast<LONG>((2 * y + 1) * client.bottom / (2 * 90))};
    };
    for (const auto& point : kPicturePoints) {
        const POINT at = scaled(point.x, point.y);
        EXPECT_EQ(PixelOf(cache, at.x, at.y), point.colour) << point.x << "," << point.y;
    }

    // On the screen: the whole control shows the picture, also after a repaint and after the rows
    // were used.
    ShowWindow(window_, SW_SHOWNA);
    UpdateWindow(window_);
    const std::vector<BYTE> before(cache.Bits(), cache.Bits() + cache.ImageSize());
    for (int round = 0; round < 2; ++round) {
        HDC screen = GetDC(picture);
        for (const auto& point : kPicturePoints) {
            const POINT at = scaled(point.x, point.y);
            EXPECT_EQ(GetPixel(screen, at.x, at.y), point.colour) << "round " << round << ": " << point.x << ","
                                                                  << point.y;
        }
        EXPECT_EQ(GetPixel(screen, client.right - 1, client.bottom - 1), RGB(0xC8, 0xC8, 0xC8)) << "to the corner";
        ReleaseDC(picture, screen);
        // Pressing, disabling and enabling buttons changes nothing in the picture.
        Click(IDC_CHECK2);
        Click(IDC_BUTTON1);
        Click(IDC_CHECK2);
        InvalidateRect(picture, nullptr, FALSE);
        UpdateWindow(window_);
    }
    EXPECT_EQ(std::vector<BYTE>(cache.Bits(), cache.Bits() + cache.ImageSize()), before);
    EXPECT_EQ(memcmp(buffer.Bits(), cache.Bits(), cache.ImageSize()), 0);
}

// A host window with a static control 999 of a given size, for the picture set-up on its own.
class PictureHost {
public:
    PictureHost(int width, int height) {
        window_ = CreateWindowExW(0, L"Static", L"host", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        control_ = CreateWindowExW(0, L"Static", L"IDS_DISPLAY", WS_CHILD | WS_VISIBLE, 0, 0, width, height, window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_DEVICE_PICTURE)), nullptr, nullptr);
    }
    ~PictureHost() { DestroyWindow(window_); }
    PictureHost(const PictureHost&) = delete;
    PictureHost& operator=(const PictureHost&) = delete;
    HWND window_;
    HWND control_;
};

TEST(DevicePicture, ScalesToAnySizeAndGivesTheControlItsProcedureBack) {
    const SIZE sizes[] = {{193, 90}, {97, 45}, {400, 300}, {1, 1}};
    for (const SIZE& size : sizes) {
        DevicePicture shown;
        PictureHost host(size.cx, size.cy);
        const WNDPROC original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(host.control_, GWLP_WNDPROC));
        const DevicePicture* picture = &shown;
        EXPECT_EQ(SetUpDevicePicture(GetModuleHandleW(nullptr), host.window_, IDC_DEVICE_PICTURE, IDB_DEVICE_PICTURE,
                                     shown),
                  1);
        EXPECT_EQ(picture->Control, host.control_);
        EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(host.control_, GWLP_WNDPROC)), original);
        ASSERT_NE(picture->Cache.InfoHeader(), nullptr);
        EXPECT_EQ(picture->Cache.InfoHeader()->biWidth, size.cx);
        EXPECT_EQ(picture->Cache.InfoHeader()->biHeight, size.cy);
        if (size.cx > 1) {
            EXPECT_EQ(PixelOf(picture->Cache, 0, 0), RGB(0xC8, 0xC8, 0xC8)) << size.cx;
        }
        RestoreDevicePicture(shown);
        EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(host.control_, GWLP_WNDPROC)), original);
    }
}

TEST(DevicePicture, WithoutAPictureOrAnAreaTheControlPaintsNothing) {
    // A picture from an earlier set-up is not shown in place of one that cannot be made.
    DevicePicture picture;
    PictureHost first(60, 40);
    SetUpDevicePicture(GetModuleHandleW(nullptr), first.window_, IDC_DEVICE_PICTURE, IDB_DEVICE_PICTURE, picture);
    ASSERT_EQ(picture.Control, first.control_);
    ASSERT_NE(picture.PaintBuffer.DeviceContext(), nullptr);
    RestoreDevicePicture(picture);
    EXPECT_EQ(picture.Control, nullptr);

    PictureHost empty(0, 0);
    EXPECT_EQ(
        SetUpDevicePicture(GetModuleHandleW(nullptr), empty.window_, IDC_DEVICE_PICTURE, IDB_DEVICE_PICTURE, picture),
        1);
    EXPECT_EQ(picture.Cache.InfoHeader(), nullptr);
    EXPECT_EQ(picture.PaintBuffer.DeviceContext(), nullptr);
    UpdateWindow(empty.control_);
    RestoreDevicePicture(picture);

    PictureHost missing(50, 50);
    EXPECT_EQ(SetUpDevicePicture(GetModuleHandleW(nullptr), missing.window_, IDC_DEVICE_PICTURE, 4242, picture), 1);
    EXPECT_EQ(picture.Cache.InfoHeader(), nullptr);
    EXPECT_EQ(picture.PaintBuffer.DeviceContext(), nullptr);
    InvalidateRect(missing.control_, nullptr, TRUE);
    UpdateWindow(missing.control_);
    EXPECT_EQ(picture.Control, missing.control_);
    RestoreDevicePicture(picture);
}

}  // namespace
