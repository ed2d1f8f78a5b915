/*
 * Shows message boxes whose caption is looked up at each call; ShowKeyMessage only composes its
 * text and leaves the box to ShowMessageText.
 */
#include "Messages.h"

#include "TextKeys.h"

namespace settings {

int ShowMessageText(CSettingsProgram& program, HWND owner, const std::wstring& text, UINT type) {
    const std::wstring caption = program.GetTexts().SectionText(textkey::kDefaultSection, textkey::kMsgBoxTitle);
    return MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

int ShowKeyMessage(CSettingsProgram& program, HWND owner, const wchar_t* key, UINT type, const std::wstring& subject) {
    std::wstring text = subject;
    // The blank belongs to the subject, so a text without one starts at its first character.
    if (!text.empty()) {
        text += L" ";
    }
    text += program.GetTexts().SectionText(textkey::kDefaultSection, key);
    return ShowMessageText(program, owner, text, type);
}

}  // namespace settings
