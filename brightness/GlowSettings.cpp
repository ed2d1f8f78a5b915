#include "GlowSettings.h"

#include "CcHandles.h"
#include "SystemLibrary.h"

namespace glow {

namespace {

using OpenKey = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY);
using QueryValue = LONG(WINAPI*)(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
using CloseKey = LONG(WINAPI*)(HKEY);

struct RegistryCalls {
    OpenKey open = nullptr;
    QueryValue query = nullptr;
    CloseKey close = nullptr;

    bool From(HMODULE module) {
        if (!module) {
            return false;
        }
        open = reinterpret_cast<OpenKey>(reinterpret_cast<void*>(GetProcAddress(module, "RegOpenKeyExW")));
        query = reinterpret_cast<QueryValue>(reinterpret_cast<void*>(GetProcAddress(module, "RegQueryValueExW")));
        close = reinterpret_cast<CloseKey>(reinterpret_cast<void*>(GetProcAddress(module, "RegCloseKey")));
        return open && query && close;
    }
};

}  // namespace

BrightnessSettings ReadGlowSettings(const wchar_t* subKey) {
    RegistryCalls calls;
    CcScopedModule advapi32;
    // Both modules are mapped in every process that has them: borrowed, never freed.
    if (!calls.From(GetModuleHandleW(L"kernelbase.dll")) && !calls.From(GetModuleHandleW(L"kernel32.dll"))) {
        advapi32.Reset(LoadSystemLibrary("advapi32.dll"));
        if (!calls.From(advapi32.Get())) {
            return BrightnessSettings();
        }
    }
    HKEY key = nullptr;
    if (calls.open(HKEY_CURRENT_USER, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return BrightnessSettings();
    }
    const BrightnessSettings settings = BrightnessSettingsFrom([&](const wchar_t* name, DWORD& value) {
        DWORD type = REG_NONE;
        DWORD stored = 0;
        DWORD bytes = sizeof stored;
        // A longer value answers ERROR_MORE_DATA and writes nothing past the four bytes.
        if (calls.query(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&stored), &bytes) != ERROR_SUCCESS ||
            type != REG_DWORD || bytes != sizeof stored) {
            return false;
        }
        value = stored;
        return true;
    });
    calls.close(key);
    return settings;
}

}  // namespace glow
