#pragma once

#include <windows.h>

// The agent's start at logon, as the installer sets it up: a value of the user's Run key holding the
// agent's full path in double quotes. The settings program looks whether it is there and names the agent
// beside it, and writes it back in the same form when the user asks for it.
namespace settings {

// The Run key below HKEY_CURRENT_USER and the installer's value in it.
inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kLogonStartValue[] = L"SentrelBtnCtrlHideWindow";

// Pure: whether the command line `command` (a Run value's text) starts the program `agentProgram` (a full
// path): its program is the first quoted text, or the whole text without quotes; blanks around it are
// ignored and the comparison is without case, after both are made full paths.
bool CommandStartsProgram(const wchar_t* command, const wchar_t* agentProgram);

// Whether the value in `runKey` (below HKEY_CURRENT_USER) starts `agentProgram`: false when it is
// missing, no text (REG_SZ or REG_EXPAND_SZ, the latter expanded), longer than a command line can be,
// or starts another program.
bool IsLogonStartInPlace(const wchar_t* runKey, const wchar_t* agentProgram);

// Writes the value into `runKey` (created when missing) as the installer does: `"agentProgram"`, REG_SZ.
bool WriteLogonStart(const wchar_t* runKey, const wchar_t* agentProgram);

}  // namespace settings
