#pragma once

#include <windows.h>

#include <string>

#include "SettingsProgram.h"

namespace settings {

// A message box over `owner` with the messages' caption (the language file's IDC_MSGBOX_TITLE): `text` as
// it stands, whole however long, `type` its buttons and icon (MB_OK is 0). Returns what MessageBoxW gives:
// the button pressed, 0 when no box could be shown.
int ShowMessageText(CSettingsProgram& program, HWND owner, const std::wstring& text, UINT type);

// The same with the text of `key` in the default section; `subject`, when not empty, goes before it with a
// blank between (the command line a refusal is about, say). A text from the language file is shown, never
// used as a format.
int ShowKeyMessage(CSettingsProgram& program, HWND owner, const wchar_t* key, UINT type,
                   const std::wstring& subject = std::wstring());

}  // namespace settings
