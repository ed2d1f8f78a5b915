// A settings key of the test's own with its programs' key below it, a settings file whose button 1 has
// defaults, and a store over both: what the tests of the gestures' and programs' values start from.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ButtonStore.h"
#include "ProgramSettings.h"
#include "TestSupport.h"

namespace storetest {

class StoreFixture : public testing::Test {
protected:
    StoreFixture() {
        testsupport::WriteUtf16File(m_settingsPath, L"[NVWSGUI]\r\nSoundModeSet=1\r\n[IDB_BUTTON1]\r\nEnableButton=1\r\n"
                                                    L"EnableAction=0\r\nProgram=press.exe\r\nScanCode=7\r\n");
    }

    // "Btn<n><gesture><value>" in the settings key, or below the program `fileName`'s key.
    void SetDword(const std::wstring& name, DWORD value) { m_key.SetDword(name.c_str(), value); }
    void SetProgramDword(const wchar_t* fileName, const std::wstring& name, DWORD value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, ProgramKeyPath(m_programs.c_str(), fileName).c_str(), 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }

    testsupport::TempDir m_temp;
    std::wstring m_settingsPath = m_temp.File(L"ShortcutButton.ini");
    CTextMgr m_texts{m_settingsPath.c_str()};
    testsupport::TestRegistryKey m_key;
    std::wstring m_programs = m_key.SubKey() + L"\\Programs";
    CButtonStore m_store{m_texts, m_key.SubKey().c_str()};
};

}  // namespace storetest
