#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

// Helpers of the settings program's tests.
namespace settingstest {

// The text that the tests' settings file gives `key`: "T:" and the key, so every label shows its key.
std::wstring TextFor(const std::wstring& key);

// The tests' language settings file: every interface key with TextFor(key), "SoundModeSet" as given, and
// per-button defaults: button n is enabled (button 2 disabled), sends keyboard event 200 + n (buttons
// 1, 3, 5) or starts "C:\Default\Tool<n>.exe" with "--default <n>" (buttons 2, 4), explained as
// "Default explanation <n>".
std::wstring SettingsFileText(int soundModeDefault);

// Every value of a registry key below HKEY_CURRENT_USER: name -> type and bytes.
struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<unsigned char> data;
    bool operator==(const RegistryValue& other) const { return type == other.type && data == other.data; }
};
std::map<std::wstring, RegistryValue> ReadAllValues(const std::wstring& subKey);

// The "#32770" windows with exactly this title.
std::vector<HWND> FindDialogs(const std::wstring& title);

}  // namespace settingstest
