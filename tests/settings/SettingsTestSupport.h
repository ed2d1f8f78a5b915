#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"

// Helpers of the settings program's tests.
namespace settingstest {

// The text that the tests' settings file gives `key`: "T:" and the key, so every label shows its key.
std::wstring TextFor(const std::wstring& key);

// The tests' language settings file: every interface key with TextFor(key), "SoundModeSet" as given, and
// per-button defaults: button n is enabled (button 2 disabled), sends keyboard event 200 + n (buttons
// 1, 3, 5) or starts "C:\Default\Tool<n>.exe" with "--default <n>" (buttons 2, 4), explained as
// "Default explanation <n>".
// `overrides` gives keys of the section "NVWSGUI" other texts, or adds keys (the keyboard events, say).
std::wstring SettingsFileText(int soundModeDefault, const std::map<std::wstring, std::wstring>& overrides = {});

// The text of `key` that the built settings program reads, from the language file beside it in this
// prefix's language.
std::wstring ProgramText(const wchar_t* key);

// The mnemonics that a control's text marks as the dialog manager reads them: each "&" followed by a
// character other than "&" ("&&" is a literal ampersand), the characters upper-cased. Empty: none.
std::wstring Mnemonics(const std::wstring& text);
// The text as a control shows it: every marking "&" taken out, "&&" shown as one "&".
std::wstring WithoutMnemonics(const std::wstring& text);

// Every value of a registry key below HKEY_CURRENT_USER: name -> type and bytes.
using RegistryValue = testsupport::TestRegistryKey::Value;
using testsupport::ReadAllValues;

// Makes a key below HKEY_CURRENT_USER read-only for as long as it exists (a protected DACL that lets
// everyone read it), then gives it back the access it had.
class ReadOnlyKey {
public:
    explicit ReadOnlyKey(const std::wstring& subKey);
    ~ReadOnlyKey();
    ReadOnlyKey(const ReadOnlyKey&) = delete;
    ReadOnlyKey& operator=(const ReadOnlyKey&) = delete;

    // True when the key took the read-only access and a write to it is now refused.
    bool Applied() const { return applied_; }

private:
    std::wstring subKey_;
    std::vector<unsigned char> saved_;  // the key's DACL as it was
    bool applied_ = false;
};

// The "#32770" windows with exactly this title.
std::vector<HWND> FindDialogs(const std::wstring& title);

// Acts on every "#32770" window owned by `owner` when it is first activated on this thread: a message
// box, or a modal dialog once its WM_INITDIALOG has run. A window activated again (after a window of
// another program took the activation for a moment) is not acted on twice. One watcher at a time.
class OwnedDialogWatcher {
public:
    OwnedDialogWatcher(HWND owner, std::function<void(HWND)> act);
    ~OwnedDialogWatcher();
    OwnedDialogWatcher(const OwnedDialogWatcher&) = delete;
    OwnedDialogWatcher& operator=(const OwnedDialogWatcher&) = delete;

    int Seen() const { return seen_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    static OwnedDialogWatcher* s_active;
    HWND owner_;
    std::function<void(HWND)> act_;
    HHOOK hook_ = nullptr;
    std::vector<HWND> acted_;
    int seen_ = 0;
};

// Answers the message boxes that `owner` shows: records the last one's text, caption and buttons and
// clicks its button `answer`.
class MessageBoxAnswer {
public:
    MessageBoxAnswer(HWND owner, int answer);

    int shown = 0;
    std::wstring text;
    std::wstring caption;
    bool hasOk = false;
    bool hasCancel = false;

private:
    OwnedDialogWatcher watcher_;
};

}  // namespace settingstest
