#include "ActionLauncher.h"

#include <shellapi.h>

#include <cwchar>

#include "AgentNames.h"
#include "ButtonRules.h"
#include "CcString.h"
#include "KeyCombination.h"
#include "TextKeys.h"

namespace agent {

bool ButtonActs(const ButtonActionSettings& settings) { return AgentActsOn(settings.EnableButton); }

CActionLauncher::CActionLauncher(CButtonStore& store, const wchar_t* programFolder, const LauncherPlatform& platform)
    : m_store(store),
      m_launch(platform.launch),
      m_grantForeground(platform.grantForeground),
      m_findProgramWindow(platform.findProgramWindow),
      m_showProgramWindow(platform.showProgramWindow) {
    m_programFolder[0] = L'\0';
    if (programFolder && wcslen(programFolder) < static_cast<size_t>(kTextChars)) {
        wcscpy(m_programFolder, programFolder);
    }
}

bool CActionLauncher::ToolPath(const wchar_t* name, wchar_t (&out)[kTextChars]) const {
    out[0] = L'\0';
    // An empty folder has to fail here: the join would give the bare tool name, which the shell
    // would look up in its own search places.
    return m_programFolder[0] && JoinText(out, m_programFolder, name);
}

void CActionLauncher::RunButtonAction(int button) {
    ButtonActionSettings settings;
    m_store.ReadButtonAction(button, settings);
    RunButtonAction(button, settings);
}

void CActionLauncher::RunButtonAction(int button, const ButtonActionSettings& settings, bool repeat) {
    if (button < 1 || button > kButtonCount || !ButtonActs(settings)) {
        return;
    }
    const auto isUnset = [](const wchar_t* text) { return wcscmp(text, kUnsetText) == 0; };
    wchar_t file[kTextChars] = L"";
    wchar_t parameters[kTextChars] = L"";
    wchar_t directory[kTextChars] = L"";
    // Only a program of the user's can already run with a window: the suite's tools end at once and
    // show none, and a keyboard event is a start of the keyboard-event tool, so these start every time.
    WhenRunning whenRunning = WhenRunning::StartAgain;
    if (IsAction(settings.EnableAction, ActionKind::StartProgram)) {
        const wchar_t* program = settings.Program;
        if (!program[0] || isUnset(program) || isUnset(settings.CmdLine) || isUnset(settings.CurrentDir)) {
            return;
        }
        wcscpy(parameters, settings.CmdLine);
        ChooseCurrentDir(button, settings.CurrentDir, directory);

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
            whenRunning = WhenRunningOf(settings.IfRunning);
        }
    } else if (IsAction(settings.EnableAction, ActionKind::KeyboardEvent)) {
        keys::KeyCombination combination;
        const bool sendsCombination = keys::ParseKeyCombination(settings.Keys, &combination);
        if ((!sendsCombination && settings.ScanCode == kUnsetNumber) || isUnset(settings.CurrentDir) ||
            !ToolPath(kKeyboardTool, file)) {
            return;
        }
        ChooseCurrentDir(button, settings.CurrentDir, directory);
        if (sendsCombination) {
            KeyPulseCombinationArguments(combination, parameters);
        } else {
            swprintf(parameters, kTextChars, L"%d", settings.ScanCode);
        }
    } else {
        return;
    }
    if (whenRunning != WhenRunning::StartAgain) {
        HWND window = m_findProgramWindow ? m_findProgramWindow(file) : nullptr;
        if (window) {
            if (m_grantForeground) {
                m_grantForeground();
            }
            if (m_showProgramWindow) {
                // A repeat only keeps the program in the front: a held button must not make it blink
                // between shown and minimised.
                m_showProgramWindow(window, whenRunning == WhenRunning::ShowOrMinimise && !repeat);
            }
            return;
        }
        if (repeat) {
            return;  // a held button starts one instance at most: its press did
        }
    }
    LaunchProgram(file, parameters, directory);
}

void KeyPulseCombinationArguments(const keys::KeyCombination& combination, wchar_t (&out)[kTextChars]) {
    const std::wstring text = keys::FormatKeyCombination(combination);
    // KeyPulse reads a command line that begins with a digit as a key's number: a lone digit key ("5")
    // goes as that number, which sends the same key.
    if (!text.empty() && text[0] >= L'0' && text[0] <= L'9') {
        // For the key 5, whose virtual key is 0x35, the text "5" is replaced by "53".
        swprintf(out, kTextChars, L"%d", combination.virtualKey);
    } else {
        swprintf(out, kTextChars, L"%ls", text.c_str());
    }
}

bool CActionLauncher::ReadButtonCurrentDir(int button, wchar_t (&out)[kTextChars]) {
    out[0] = L'\0';
    ButtonActionSettings settings;
    // The button's range is tested before the store is asked. EnableButton and EnableAction play
    // no part, so a switched-off button reports its folder too.
    if (button < 1 || button > kButtonCount ||
        m_store.ReadButtonAction(button, settings) == CButtonStore::ActionRead::KeyNotOpened) {
        return false;
    }
    ChooseCurrentDir(button, settings.CurrentDir, out);
    return true;
}

void CActionLauncher::ChooseCurrentDir(int button, const wchar_t* stored, wchar_t (&out)[kTextChars]) {
    // Only this start uses the default; what is stored stays as the user left it.
    if (stored[0]) {
        wcscpy(out, stored);
    } else {
        m_store.GetButtonDefault(button, textkey::kCurrentDir, out);
    }
}

void CActionLauncher::LaunchProgram(const wchar_t* path, const wchar_t* parameters, const wchar_t* directory) {
    if (!path || !path[0] || !m_launch) {
        return;
    }
    const CcStringPath quoted = CcStringPath(path).Quote();
    if (m_grantForeground) {
        m_grantForeground();
    }
    m_launch(quoted.GetString(), parameters ? parameters : L"", directory ? directory : L"");
}

void CActionLauncher::ShellLaunch(const wchar_t* path, const wchar_t* parameters, const wchar_t* directory) {
    ShellLaunchWith(ShellExecuteExW, path, parameters, directory);
}

void CActionLauncher::ShellLaunchWith(ShellExecuteFunction execute, const wchar_t* path, const wchar_t* parameters,
                                      const wchar_t* directory) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpFile = path;
    info.lpParameters = parameters;
    info.lpDirectory = directory;
    info.nShow = SW_SHOWNORMAL;
    execute(&info);
}

}  // namespace agent
