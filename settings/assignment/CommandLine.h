#pragma once

#include <windows.h>

#include "TextMgr.h"

// Command lines and explanations of the button assignment dialog.

namespace settings {

// The command-line field shows a record's quoted program, a blank and its arguments: up to two stored
// texts of 259 characters, three more characters and the terminating zero.
inline constexpr int kCommandLineChars = 2 * kTextChars + 2;

// Splits `text` into its first token, as the platform's command-line parser reads it
// (CommandLineToArgvW), and the text that follows that token, separating white space included.
// `program` and `arguments` may each be null when not wanted; a longer result is cut to the buffer.
// 1, or 0 when the parser fails or finds no token (then both outputs are left as they were).
int SplitCommandLine(const wchar_t* text, wchar_t (*program)[kTextChars], wchar_t (*arguments)[kTextChars]);
// The same into buffers of any size (`programChars`, `argumentChars` characters with the zero).
int SplitCommandLine(const wchar_t* text, wchar_t* program, size_t programChars, wchar_t* arguments,
                     size_t argumentChars);

// The explanation of a program: `format` (a language text with one "%s" for the program's name) with its
// first "%s" replaced by `name`, every other character copied as it stands ("%n", "%x", "%%", a second
// "%s" included). A language file is edited by users, so the text is never given to a printf-style
// function. The result is cut to 259 characters, never in the middle of a surrogate pair.
void ComposeProgramExplanation(const wchar_t* format, const wchar_t* name, wchar_t (&out)[kTextChars]);

}  // namespace settings
