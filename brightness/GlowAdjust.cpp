#include "GlowAdjust.h"

#include <cwchar>

#include "ButtonRecords.h"
#include "CcHandles.h"
#include "GlowSettings.h"
#include "GlowSystem.h"
#include "PlatformDriver.h"
#include "ScreenSteps.h"
#include "TextKeys.h"
#include "TextMgr.h"

namespace glow {

namespace {

constexpr wchar_t kCheckingModeOn[] = L"1";

// Shows an information box without owner. user32 is loaded only here, from the system folder: every
// other start of the tool, one per auto-repeat step of a held button, goes without its cost.
void ShowInformation(const wchar_t* title, const wchar_t* text) {
    CcScopedModule user32(LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    using MessageBoxFunction = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);
    const auto messageBox = user32.GetProc<MessageBoxFunction>("MessageBoxW");
    if (messageBox) {
        messageBox(nullptr, text, title, MB_OK | MB_ICONINFORMATION);
    }
}

// The message key for a status that LoadUtility left; null for those that show nothing.
const wchar_t* MessageFor(LONG status) {
    switch (status) {
    case CNVK02E3::kStatusNoBrightness:
        return textkey::kMsgUnsupport;
    case CNVK02E3::kStatusLoadFailed:
        return textkey::kMsgNonInstallUtility;
    case CNVK02E3::kStatusTooOld:
        return textkey::kMsgNonSupportUtility;
    default:
        return nullptr;
    }
}

}  // namespace

bool ParseCommandWord(const wchar_t* commandLine, BrightnessAction& action) {
    if (!commandLine) {
        return false;
    }
    for (const auto& command : kCommandWords) {
        if (wcscmp(commandLine, command.word) == 0) {
            action = command.action;
            return true;
        }
    }
    return false;
}

int CheckHotkeyUtility(CTextMgr& texts) {
    CNVK02E3 utility;
    if (utility.LoadUtility() && utility.GetSupportFlag()) {
        utility.ReleaseLibrary();
        return 1;
    }
    if (const wchar_t* messageKey = MessageFor(utility.GetStatus())) {
        wchar_t title[kTextChars];
        wchar_t text[kTextChars];
        texts.CopyText(textkey::kMsgBoxTitle, title, kTextChars);
        texts.CopyText(messageKey, text, kTextChars);
        ShowInformation(title, text);
    }
    utility.ReleaseLibrary();
    return 0;
}

int Run(const wchar_t* arguments) {
    // The command line, literally, at most kTextChars - 1 characters.
    wchar_t commandLine[kTextChars] = {};
    if (arguments) {
        const size_t length = wcsnlen(arguments, kTextChars - 1);
        wmemcpy(commandLine, arguments, length);
        commandLine[length] = L'\0';
    }

    SetLastError(ERROR_SUCCESS);
    CcScopedHandle mutex(CreateMutexW(nullptr, FALSE, kMutexName));
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
        // Another start is still at work: this request is dropped, not queued.
        return 0;
    }

    wchar_t settingsFile[kTextChars] = {};
    FindLanguageFile(settingsFile);
    CTextMgr texts(settingsFile);

    wchar_t flag[kTextChars];
    texts.CopyText(textkey::kNoaFlag, flag, kTextChars);
    if (wcscmp(flag, kCheckingModeOn) == 0) {
        CheckHotkeyUtility(texts);
        return 0;
    }
    if (commandLine[0] == L'\0') {
        return -1;
    }
    BrightnessAction action;
    if (ParseCommandWord(commandLine, action)) {
        StepScreens(Win32GlowSystem(), action, ReadGlowSettings(kButtonSettingsKey));
    }
    return 0;
}

}  // namespace glow
