/*
 * Prepares what the settings tests compare against and drives the dialogs they open. Expected
 * texts come from the language file beside the built program or from a settings file composed in
 * memory, and two helpers read a label's ampersands. ReadOnlyKey swaps a registry key's access
 * list in its constructor and puts the saved one back in its destructor. MessageBoxAnswer works
 * through OwnedDialogWatcher, whose thread hook finds its object through the static s_active, so a
 * watcher must be made on the thread that shows the dialogs and be gone before the next one is
 * made.
 */
#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <sddl.h>

#include <algorithm>
#include <utility>

#include "TextKeys.h"
#include "TextMgr.h"
#include "TestSupport.h"

namespace settingstest {

// The check is an EXPECT because the ASSERT macros return without a value and so do not compile in
// a function that returns a string. The folder keeps its final backslash.
std::wstring ProgramText(const wchar_t* key) {
    const std::wstring program = testsupport::SuiteBinPath(L"SentrelBtnCtrlGuiDlg.exe");
    const std::wstring folder = program.substr(0, program.find_last_of(L'\\') + 1);
    wchar_t settingsPath[kTextChars] = L"";
    EXPECT_EQ(FindLanguageFileFor(GetSystemDefaultLangID(), folder.c_str(), settingsPath), 1);
    CTextMgr texts(settingsPath);
    wchar_t text[1024] = L"";
    texts.CopyText(key, text, 1024);
    return text;
}

std::wstring TextFor(const std::wstring& key) { return L"T:" + key; }

// "&Save && E&xit" gives "SX", as "&&" is stepped over as a pair. Comparing at + 1 with the size
// leaves a single trailing "&" unmarked and avoids the wrap-around that size() - 1 would have for
// an empty text.
std::wstring Mnemonics(const std::wstring& text) {
    std::wstring marked;
    for (size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != L'&') {
            continue;
        }
        if (text[at + 1] != L'&') {
            // CharUpperW converts a single character when it is passed in the low word of the
            // pointer with the rest zero, and returns it in the same form, hence the casts both
            // ways.
            marked.push_back(static_cast<wchar_t>(reinterpret_cast<ULONG_PTR>(
                CharUpperW(reinterpret_cast<wchar_t*>(static_cast<ULONG_PTR>(text[at + 1]))))));
        }
        ++at;  // the marked character, or the second "&" of a literal one
    }
    return marked;
}

std::wstring WithoutMnemonics(const std::wstring& text) {
    std::wstring shown;
    for (size_t at = 0; at < text.size(); ++at) {
        // Skipping the first "&" pushes whatever follows it, so "A && &B" becomes "A & B". A
        // trailing "&" is kept.
        if (text[at] == L'&' && at + 1 < text.size()) {
            ++at;
        }
        shown.push_back(text[at]);
    }
    return shown;
}

std::wstring SettingsFileText(int soundModeDefault, const std::map<std::wstring, std::wstring>& overrides) {
    std::wstring text = L"[NVWSGUI]\r\n";
    // Each override is erased from this copy once its interface key is written. What remains are
    // added keys, which must go out before the first button section starts, or they would belong
    // to that section.
    std::map<std::wstring, std::wstring> added = overrides;
    for (const wchar_t* key : textkey::kInterfaceKeys) {
        const auto overridden = added.find(key);
        if (overridden != added.end()) {
            text += overridden->first + L"=" + overridden->second + L"\r\n";
            added.erase(overridden);
        } else if (std::wstring(key) == textkey::kSoundModeSet) {
            text += testsupport::Format(L"%ls=%d\r\n", key, soundModeDefault);
        } else {
            text += std::wstring(key) + L"=" + TextFor(key) + L"\r\n";
        }
    }
    for (const auto& [key, value] : added) {
        text += key + L"=" + value + L"\r\n";
    }
    for (int button = 1; button <= 5; ++button) {
        const bool keyboard = button % 2 == 1;
        text += testsupport::Format(L"[IDB_BUTTON%d]\r\n", button);
        text += testsupport::Format(L"EnableButton=%d\r\n", button == 2 ? 0 : 1);
        text += testsupport::Format(L"EnableAction=%d\r\n", keyboard ? 1 : 0);
        // The temporary string from the inner Format lives until the end of the whole statement,
        // so its c_str() is still valid while the outer Format reads it.
        text += testsupport::Format(L"Program=%ls\r\n",
                                    keyboard ? L"KeyPulse.exe" : testsupport::Format(L"C:\\Default\\Tool%d.exe", button).c_str());
        text += testsupport::Format(L"CmdLine=--default %d\r\n", button);
        text += L"CurrentDir=\r\n";
        text += testsupport::Format(L"ScanCode=%d\r\n", 200 + button);
        text += testsupport::Format(L"Explanation=Default explanation %d\r\n", button);
    }
    return text;
}

namespace {
struct DialogSearch {
    std::wstring title;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<DialogSearch*>(parameter);
    wchar_t className[64] = L"";
    wchar_t title[512] = L"";
    GetClassNameW(window, className, 64);
    GetWindowTextW(window, title, 512);
    if (std::wstring(className) == L"#32770" && search->title == title) {
        search->found.push_back(window);
    }
    // TRUE keeps EnumWindows going after a match, so callers can count several dialogs with one
    // title.
    return TRUE;
}
}  // namespace

// Saves the current DACL, sets the read-only one, then tries to open the key for writing. If the
// key cannot be opened at first, saved_ stays empty and the destructor restores nothing.
ReadOnlyKey::ReadOnlyKey(const std::wstring& subKey) : subKey_(subKey) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey_.c_str(), 0, READ_CONTROL | WRITE_DAC, &key) != ERROR_SUCCESS) {
        return;
    }
    DWORD bytes = 0;
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &bytes);
    saved_.resize(bytes);
    PSECURITY_DESCRIPTOR readOnly = nullptr;
    // Protected, so that nothing inherited grants more: everyone may read, nobody may write.
    if (bytes && RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, saved_.data(), &bytes) == ERROR_SUCCESS &&
        ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", SDDL_REVISION_1, &readOnly,
                                                             nullptr)) {
        RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, readOnly);
        LocalFree(readOnly);
    }
    RegCloseKey(key);
    HKEY writable = nullptr;
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, subKey_.c_str(), 0, KEY_SET_VALUE, &writable);
    if (opened == ERROR_SUCCESS) {
        RegCloseKey(writable);
    }
    // Rests on a real attempt to open the key for writing, not on the result of RegSetKeySecurity.
    // Any other error counts as not applied.
    applied_ = opened == ERROR_ACCESS_DENIED;
}

ReadOnlyKey::~ReadOnlyKey() {
    if (saved_.empty()) {
        return;
    }
    // The owner may always change the access list.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey_.c_str(), 0, WRITE_DAC, &key) == ERROR_SUCCESS) {
        EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, saved_.data()), ERROR_SUCCESS);
        RegCloseKey(key);
    }
}

std::vector<HWND> FindDialogs(const std::wstring& title) {
    DialogSearch search{title, {}};
    EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

OwnedDialogWatcher* OwnedDialogWatcher::s_active = nullptr;

OwnedDialogWatcher::OwnedDialogWatcher(HWND owner, std::function<void(HWND)> act)
    : owner_(owner), act_(std::move(act)) {
    // Set before the hook is installed, because Hook is given no object pointer and ignores
    // activations while this is null.
    s_active = this;
    hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    EXPECT_NE(hook_, nullptr);
}

OwnedDialogWatcher::~OwnedDialogWatcher() {
    UnhookWindowsHookEx(hook_);
    s_active = nullptr;
}

LRESULT CALLBACK OwnedDialogWatcher::Hook(int code, WPARAM wParam, LPARAM lParam) {
    OwnedDialogWatcher* self = s_active;
    if (code == HCBT_ACTIVATE && self) {
        HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t className[32] = L"";
        GetClassNameW(box, className, 32);
        if (std::wstring(className) == L"#32770" && GetWindow(box, GW_OWNER) == self->owner_ &&
            std::find(self->acted_.begin(), self->acted_.end(), box) == self->acted_.end()) {
            // Recorded before act_ runs, so that an activation caused by act_ itself does not act
            // on the same window again.
            self->acted_.push_back(box);
            ++self->seen_;
            self->act_(box);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// watcher_ is declared last, so the public result fields are initialised before the hook can call
// this lambda. The captured this stays valid because the watcher member makes the class
// non-copyable.
MessageBoxAnswer::MessageBoxAnswer(HWND owner, int answer)
    : watcher_(owner, [this, answer](HWND box) {
          ++shown;
          wchar_t buffer[1024] = L"";
          // A message box's text is its static control 0xFFFF.
          GetDlgItemTextW(box, 0xFFFF, buffer, 1024);
          text = buffer;
          GetWindowTextW(box, buffer, 1024);
          caption = buffer;
          hasOk = GetDlgItem(box, IDOK) != nullptr;
          hasCancel = GetDlgItem(box, IDCANCEL) != nullptr;
          // Posted, not sent: the click is handled by the box's own message loop, after the
          // activation that is still in progress here has finished.
          PostMessageW(GetDlgItem(box, answer), BM_CLICK, 0, 0);
      }) {}

}  // namespace settingstest
