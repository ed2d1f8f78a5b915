#include "ActionLauncher.h"

#include <shellapi.h>

#include <cwchar>

#include "AgentNames.h"
#include "CcString.h"
#include "TextKeys.h"

namespace agent {

namespace {

constexpr int kStartProgram = 0;
constexpr int kKeyboardEvent = 1;

}  // namespace

CActionLauncher::CActionLauncher(CButtonStore& store, const wchar_t* programFolder, LaunchFunction launch)
    : m_store(store), m_launch(launch) {
    m_programFolder[0] = L'\0';
    if (programFolder && wcslen(programFolder) < static_cast<size_t>(kTextChars)) {
        wcscpy(m_programFolder, programFolder);
    }
}

bool CActionLauncher::ToolPath(const wchar_t* name, wchar_t (&out)[kTextChars]) const {
    out[0] = L'\0';
    return m_programFolder[0] && JoinText(out, m_programFolder, name);
}

void CActionLauncher::RunButtonAction(int button) {
    wchar_t name[kTextChars];
    int enableButton = kUnsetNumber;
    if (!ButtonValueName(button, ButtonValue::EnableButton, name)) {
        return;
    }
    m_store.ReadButtonDword(name, enableButton);
    if (enableButton == 0) {
        return;
    }
    int enableAction = kUnsetNumber;
    ButtonValueName(button, ButtonValue::EnableAction, name);
    m_store.ReadButtonDword(name, enableAction);

    wchar_t file[kTextChars] = L"";
    wchar_t parameters[kTextChars] = L"";
    wchar_t directory[kTextChars] = L"";
    if (enableAction == kStartProgram) {
        wchar_t program[kTextChars] = L"";
        ButtonValueName(button, ButtonValue::Program, name);
        m_store.ReadButtonString(name, program);
        if (!program[0]) {
            return;
        }
        ButtonValueName(button, ButtonValue::CmdLine, name);
        m_store.ReadButtonString(name, parameters);
        ReadButtonCurrentDir(button, directory);

        // The tool names count only as the whole value, in this exact spelling.
        if (wcscmp(program, kSecondDisplayTool) == 0) {
            return;
        }
        if (wcscmp(program, kBrightnessTool) == 0) {
            if (!ToolPath(kBrightnessTool, file)) {
                return;
            }
            if (!parameters[0]) {
                m_store.GetButtonDefault(button, textkey::kCmdLine, parameters);
            }
        } else if (wcscmp(program, kKeyboardTool) == 0) {
            if (!ToolPath(kKeyboardTool, file)) {
                return;
            }
        } else {
            wcscpy(file, program);
        }
    } else if (enableAction == kKeyboardEvent) {
        if (!ToolPath(kKeyboardTool, file)) {
            return;
        }
        int scanCode = kUnsetNumber;
        ButtonValueName(button, ButtonValue::ScanCode, name);
        m_store.ReadButtonDword(name, scanCode);
        ReadButtonCurrentDir(button, directory);
        if (scanCode == kUnsetNumber) {
            return;
        }
        swprintf(parameters, kTextChars, L"%d", scanCode);
    } else {
        return;
    }
    LaunchProgram(file, parameters, directory);
}

bool CActionLauncher::ReadButtonCurrentDir(int button, wchar_t (&out)[kTextChars]) {
    out[0] = L'\0';
    wchar_t name[kTextChars];
    if (!ButtonValueName(button, ButtonValue::CurrentDir, name) || !m_store.ReadButtonString(name, out)) {
        out[0] = L'\0';
        return false;
    }
    // Only this start uses the default; what is stored stays as the user left it.
    if (!out[0]) {
        m_store.GetButtonDefault(button, textkey::kCurrentDir, out);
    }
    return true;
}

void CActionLauncher::LaunchProgram(const wchar_t* path, const wchar_t* parameters, const wchar_t* directory) {
    if (!path || !path[0] || !m_launch) {
        return;
    }
    const CcStringPath quoted = CcStringPath(path).Quote();
    m_launch(quoted.GetString(), parameters ? parameters : L"", directory ? directory : L"");
}

void CActionLauncher::ShellLaunch(const wchar_t* path, const wchar_t* parameters, const wchar_t* directory) {
    ShellExecuteW(nullptr, nullptr, path, parameters, directory, SW_SHOWNORMAL);
}

}  // namespace agent
