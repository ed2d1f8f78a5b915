#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "SettingsProgram.h"
#include "SettingsTestSupport.h"
#include "TestSupport.h"

namespace settingstest {

// The settings program over the tests' settings file (settingstest::SettingsFileText) and a private
// settings key, with a main dialog of type Dialog that each test suite opens its own way.
template <typename Dialog>
class MainDialogFixture : public testing::Test {
protected:
    void SetUp() override {
        settingsPath_ = folder_.File(L"ShortcutButton.ini");
        testsupport::WriteUtf16File(settingsPath_, SettingsFileText(0));
        texts_ = std::make_unique<CTextMgr>(settingsPath_.c_str());
        program_ = std::make_unique<settings::CSettingsProgram>(GetModuleHandleW(nullptr), *texts_,
                                                                settingsPath_.c_str(), key_.SubKey().c_str(),
                                                                programsKey_.c_str());
    }
    void TearDown() override { dialog_.reset(); }

    void Click(int id) { SendMessageW(GetDlgItem(window_, id), BM_CLICK, 0, 0); }
    std::wstring Text(int id) const {
        wchar_t text[1024] = L"";
        GetDlgItemTextW(window_, id, text, 1024);
        return text;
    }
    std::map<std::wstring, RegistryValue> Registry() const { return ReadAllValues(key_.SubKey()); }

    // The thread's apartment, as the settings program's entry makes it.
    CcComInit com_;
    testsupport::TempDir folder_;
    testsupport::TestRegistryKey key_;
    // The programs' own settings below the private key, deleted with it.
    std::wstring programsKey_ = key_.SubKey() + L"\\Programs";
    std::wstring settingsPath_;
    std::unique_ptr<CTextMgr> texts_;
    std::unique_ptr<settings::CSettingsProgram> program_;
    std::unique_ptr<Dialog> dialog_;
    HWND window_ = nullptr;
};

}  // namespace settingstest
