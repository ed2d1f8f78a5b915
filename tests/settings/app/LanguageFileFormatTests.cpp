// The settings program over a language file of the first format, without the texts of the formats after
// it (the status line, export and import, the push buttons' own captions, the assignment dialog's labels,
// ...): every control of every dialog still shows a text.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "AdvancedDialog.h"
#include "AssignmentDialog.h"
#include "BrightnessDialog.h"
#include "MainDialog.h"
#include "SettingsProgram.h"
#include "StartMenuFixture.h"
#include "TestSupport.h"
#include "TextKeys.h"
#include "TimingDialog.h"
#include "resource.h"

namespace {

std::wstring ShippedFile(const wchar_t* language) {
    return testsupport::SuiteBinPath(std::wstring(language) + L"\\ShortcutButton.ini");
}

// A UTF-16 LE file with its byte-order mark, as the suite ships them.
std::wstring ReadUtf16(const std::wstring& path) {
    const std::vector<unsigned char> bytes = testsupport::ReadFileBytes(path);
    std::wstring text;
    for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
        text.push_back(static_cast<wchar_t>(bytes[at] | (bytes[at + 1] << 8)));
    }
    return text;
}

// `text` without the lines that define a key of a format after `format`: a file of that format.
std::wstring WithoutKeysAfter(const std::wstring& text, textkey::Format format) {
    std::wstring kept;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        end = end == std::wstring::npos ? text.size() : end + 1;
        const std::wstring line = text.substr(start, end - start);
        const std::wstring key = line.substr(0, line.find(L'='));
        bool after = false;
        for (const textkey::InterfaceKey& row : textkey::kInterfaceKeyFormats) {
            after = after || (row.format > format && lstrcmpiW(key.c_str(), row.key) == 0);
        }
        if (!after) {
            kept += line;
        }
        start = end;
    }
    return kept;
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// "id class" of each visible push button, check box, radio button and text static of `dialog` that
// shows no text, and the dialog itself when its caption is empty.
std::vector<std::string> EmptyControls(HWND dialog) {
    std::vector<std::string> empty;
    if (testsupport::WindowTextOf(dialog).empty()) {
        empty.push_back("the caption");
    }
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // The dialogs are never shown (each shown window costs seconds to close under Wine without a
        // window manager): a control counts when it would be visible with its dialog.
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (!(style & WS_VISIBLE)) {
            continue;
        }
        const std::wstring name = testsupport::ClassNameOf(child);
        const LONG type = style & SS_TYPEMASK;
        const bool textStatic = lstrcmpiW(name.c_str(), L"Static") == 0 &&
                                (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
                                 type == SS_LEFTNOWORDWRAP);
        const bool button = lstrcmpiW(name.c_str(), L"Button") == 0;
        if ((textStatic || button) && testsupport::WindowTextOf(child).empty()) {
            empty.push_back(std::to_string(GetDlgCtrlID(child)) + (button ? " button" : " static"));
        }
    }
    return empty;
}

// The timing dialog with no agent to ask for reports.
class NoAgentTimingDialog : public settings::CTimingDialog {
public:
    explicit NoAgentTimingDialog(settings::CSettingsProgram& program) : CTimingDialog(program, GestureTimings()) {}

protected:
    HWND FindAgentWindow() override { return nullptr; }
};

// One language file's settings program over a private settings key.
class LanguageProgram {
public:
    LanguageProgram(const std::wstring& path, const wchar_t* fallback)
        : texts_(path.c_str(), fallback),
          program_(GetModuleHandleW(nullptr), texts_, path.c_str(), key_.SubKey().c_str()) {
        program_.GetStore().LoadButtonConfigs(records_);
    }

    // Each dialog as the program shows it, opened in turn; what each shows empty, by dialog.
    std::vector<std::string> EmptyControlsOfEveryDialog() {
        std::vector<std::string> empty;
        const auto note = [&empty](const char* dialog, HWND window) {
            if (!window) {
                empty.push_back(std::string(dialog) + " did not open");
                return;
            }
            Pump();
            for (const std::string& control : EmptyControls(window)) {
                empty.push_back(std::string(dialog) + ": " + control);
            }
        };
        {
            settings::AgentFiles agentFiles;
            lstrcpynW(agentFiles.AgentProgram, folder_.File(L"NoAgent.exe").c_str(), kTextChars);
            lstrcpynW(agentFiles.DriverLibrary, folder_.File(L"NoLibrary.dll").c_str(), kTextChars);
            settings::CMainDialog main(program_, &agentFiles);
            note("main dialog", main.Create(GetModuleHandleW(nullptr), IDD_DIALOG1, nullptr));
        }
        // A keyboard event, a program, and a combination of no list entry (its own controls shown).
        const struct {
            const char* what;
            int action;
            const wchar_t* keys;
        } assignments[] = {
            {"assignment dialog, keyboard event", 1, L""},
            {"assignment dialog, program", 0, L""},
            {"assignment dialog, other key combination", 1, L"Ctrl+F13"},
        };
        for (const auto& a : assignments) {
            program_.GetCatalogue().ClearCatalogue();
            program_.GetCatalogue().ScanStartMenuEntries();
            ButtonConfig& record = records_[0];
            record.EnableButton = 1;
            record.EnableAction = a.action;
            lstrcpynW(record.Keys, a.keys, kTextChars);
            settings::CAssignmentDialog assignment(program_, 1, record, true);
            note(a.what, assignment.Create(GetModuleHandleW(nullptr), IDD_ASSIGNMENT, nullptr));
        }
        settings::CAdvancedDialog advanced(program_, L"--go", L"C:\\Work");
        note("advanced dialog", advanced.Create(GetModuleHandleW(nullptr), IDD_ADVANCED, nullptr));
        NoAgentTimingDialog timing(program_);
        note("timing dialog", timing.Create(GetModuleHandleW(nullptr), IDD_TIMING, nullptr));
        settings::CBrightnessDialog brightness(program_, BrightnessSettings());
        note("brightness dialog", brightness.Create(GetModuleHandleW(nullptr), IDD_BRIGHTNESS, nullptr));
        return empty;
    }

private:
    testsupport::TempDir folder_;
    testsupport::TestRegistryKey key_;
    CTextMgr texts_;
    settings::CSettingsProgram program_;
    // The stored records (seeded), which the assignment dialogs start from.
    ButtonConfig records_[kButtonCount] = {};
};

TEST(LanguageFileOfTheFirstFormat, EveryControlOfEveryDialogShowsAText) {
    testsupport::StartMenuFixture menus;
    menus.MakeFolder(menus.Common(), L"Programs\\Office");
    menus.MakeFile(menus.Common(), L"Programs\\Office\\Writer.exe");
    testsupport::TempDir folder;
    const std::wstring english = ShippedFile(L"English");
    for (const wchar_t* language : {L"English", L"German", L"Japanese"}) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(language)));
        const std::wstring shipped = ReadUtf16(ShippedFile(language));
        ASSERT_FALSE(shipped.empty());
        const std::wstring firstFormat = WithoutKeysAfter(shipped, textkey::Format::First);
        ASSERT_LT(firstFormat.size(), shipped.size()) << "the shipped file has keys of other formats to take out";
        const std::wstring path = folder.File(std::wstring(language) + L"-first-format.ini");
        testsupport::WriteUtf16File(path, firstFormat);

        EXPECT_EQ(LanguageProgram(ShippedFile(language), english.c_str()).EmptyControlsOfEveryDialog(),
                  std::vector<std::string>())
            << "the shipped file";
        EXPECT_EQ(LanguageProgram(path, english.c_str()).EmptyControlsOfEveryDialog(), std::vector<std::string>())
            << "the file of the first format, with the default language's file to fall back on";
        // The check itself sees the fault: without a file to fall back on, the other formats' texts are
        // missing.
        EXPECT_FALSE(LanguageProgram(path, nullptr).EmptyControlsOfEveryDialog().empty());
        // A file of the format before the brightness dialog's: that dialog and the main dialog's
        // Brightness... alone lack their texts, and take them from the default language's file.
        const std::wstring beforeBrightness = WithoutKeysAfter(shipped, textkey::Format::RunningPrograms);
        ASSERT_LT(beforeBrightness.size(), shipped.size());
        const std::wstring olderPath = folder.File(std::wstring(language) + L"-before-brightness.ini");
        testsupport::WriteUtf16File(olderPath, beforeBrightness);
        EXPECT_EQ(LanguageProgram(olderPath, english.c_str()).EmptyControlsOfEveryDialog(), std::vector<std::string>())
            << "the file of the format before the brightness dialog's";
        const std::vector<std::string> withoutFallback = LanguageProgram(olderPath, nullptr).EmptyControlsOfEveryDialog();
        ASSERT_FALSE(withoutFallback.empty());
        for (const std::string& control : withoutFallback) {
            EXPECT_TRUE(control.rfind("brightness dialog", 0) == 0 ||
                        control == "main dialog: " + std::to_string(IDC_BRIGHTNESS) + " button")
                << control;
        }
        // The messages too, which no dialog shows until something fails.
        CTextMgr texts(path.c_str(), english.c_str());
        for (const textkey::InterfaceKey& row : textkey::kInterfaceKeyFormats) {
            if (row.format != textkey::Format::First) {
                EXPECT_STRNE(texts.GetText(row.key), L"") << testing::PrintToString(std::wstring(row.key));
            }
        }
    }
}

}  // namespace
