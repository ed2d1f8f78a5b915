/*
 * Hands BrightnessSettingsFrom a registry reader that fails for a null key, so each setting then
 * keeps its default without a registry call.
 */
#include "BrightnessSettings.h"

BrightnessSettings ReadBrightnessSettings(HKEY settingsKey) {
    return BrightnessSettingsFrom([settingsKey](const wchar_t* name, DWORD& value) {
        DWORD type = REG_NONE;
        DWORD size = sizeof value;
        return settingsKey &&
               RegQueryValueExW(settingsKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                   ERROR_SUCCESS &&
               type == REG_DWORD && size == sizeof value;
    });
}
