#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ButtonStore.h"
#include "SettingsTransfer.h"
#include "StartMenu.h"
#include "TextMgr.h"

// The settings program's process-wide state and its entry.

namespace settings {

// Held while a settings program runs: a second start finds it and brings the running dialog forward.
inline constexpr wchar_t kSettingsMutexName[] = L"VNXLFXBXQWOLYEMMRKHTHN9H024UPNN603ce35GE87ZQ84ATL481";
// The class of every dialog box, by which a second start finds the running main dialog.
inline constexpr wchar_t kDialogClassName[] = L"#32770";
// A control whose text is the text of a key.
struct ItemText {
    int id;
    const wchar_t* key;
};

// What every dialog of the program shares: the module with the resources, the text manager, the
// language settings file, the store, the programs' key and the Start Menu catalogue. What the dialogs
// edit is the main dialog's working settings (CWorkingSettings).
class CSettingsProgram {
public:
    // `settingsKey` and `programsKey` (below HKEY_CURRENT_USER) are the settings key and the key of the
    // programs' own settings; other ones only in tests.
    CSettingsProgram(HINSTANCE module, CTextMgr& texts, const wchar_t* settingsPath,
                     const wchar_t* settingsKey = kButtonSettingsKey, const wchar_t* programsKey = kProgramSettingsKey);
    CSettingsProgram(const CSettingsProgram&) = delete;
    CSettingsProgram& operator=(const CSettingsProgram&) = delete;
    virtual ~CSettingsProgram() = default;

    HINSTANCE GetModule() const { return m_module; }
    CTextMgr& GetTexts() { return m_texts; }
    CButtonStore& GetStore() { return m_store; }
    const wchar_t* GetProgramsKey() const { return m_programsKey.c_str(); }
    // The Start Menu catalogue, scanned from the program's start and loaded in the background.
    CStartMenuCatalogue& GetCatalogue() { return m_catalogue; }
    const CStartMenuCatalogue& GetCatalogue() const { return m_catalogue; }
    // The language settings file the text manager reads; integer keys are read from it directly.
    const wchar_t* GetSettingsPath() const { return m_settingsPath; }

    // The text of `key` in the default section.
    std::wstring Text(const wchar_t* key) { return m_texts.Text(key); }
    // A message box over `owner`: the text of `key`, the messages' caption, OK and `icon`.
    void ShowMessage(HWND owner, const wchar_t* key, UINT icon);
    // Sets control `id` of `dialog` to the text of `key`; a table of them in its order.
    void SetItemText(HWND dialog, int id, const wchar_t* key);
    template <size_t N>
    void SetItemTexts(HWND dialog, const ItemText (&items)[N]) {
        for (const ItemText& item : items) {
            SetItemText(dialog, item.id, item.key);
        }
    }

private:
    HINSTANCE m_module;
    CTextMgr& m_texts;
    CButtonStore m_store;
    std::wstring m_programsKey;
    wchar_t m_settingsPath[kTextChars];
    CStartMenuCatalogue m_catalogue;
};

// Makes a top-level window of another process the foreground window, also while another program holds
// the foreground. Nonzero when the last attempt succeeded; 0 for a null or dead window.
int BringWindowToForeground(HWND target);

// Moves `window` so that it is centred over the window rectangle of `reference`, kept inside the desktop
// when `clamp` is nonzero (a window larger than the desktop ends at its top left corner). 1 when moved;
// 0 when a rectangle cannot be read (no reference window, for one) or the move fails.
int CenterWindowOver(HWND reference, HWND window, int clamp);

// Whether another settings program holds the settings mutex, from what CreateMutexW gave (`mutex`) and the
// error it left (`error`): the mutex existed already, or it exists and this process may not open it. A
// settings program running as administrator makes the mutex with a default security that a normal
// process may not open: CreateMutexW then gives no handle and ERROR_ACCESS_DENIED. The single-instance
// rule and the import's guard both decide by this.
bool SettingsWindowRuns(HANDLE mutex, DWORD error);

inline constexpr wchar_t kExportSwitch[] = L"/export";
inline constexpr wchar_t kImportSwitch[] = L"/import";

// The command-line switches for scripts and administrators, which show no window:
//   SentrelBtnCtrlGuiDlg.exe /export FILE   writes the settings key's values to FILE (a registry script)
//   SentrelBtnCtrlGuiDlg.exe /import FILE   checks FILE whole, then writes its values to the settings key
// (switch names without regard to case). Returns the exit code, a transfer::Result (0 done), and writes a
// one-line reason to standard error on failure; -1 when `commandLine` names neither switch (the dialog
// then runs; any other command line is ignored as before). `settingsKey` is below HKEY_CURRENT_USER.
int RunSettingsSwitch(const wchar_t* commandLine, CTextMgr& texts, const wchar_t* settingsKey = kButtonSettingsKey,
                      const wchar_t* programsKey = kProgramSettingsKey);

// Writes one line to the standard error the caller gave this program: an inherited handle (a redirect
// or a pipe), else the console of the process that started it (a command prompt). Nothing when neither.
void WriteStandardErrorLine(const wchar_t* text);

// The program: the switches above, else single instance, then the main dialog. Exit code -1 without an
// instance handle, the switch's exit code, else 0.
int RunSettingsProgram(HINSTANCE instance);

}  // namespace settings
