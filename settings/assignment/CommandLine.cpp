#include "CommandLine.h"

#include "CcHandles.h"

#include <shellapi.h>

#include <cwchar>

namespace settings {

namespace {

// Appends `count` characters of `text` to `out` (holding `length` characters), as far as they fit in
// 259 characters. False once the buffer is full.
bool AppendCut(wchar_t (&out)[kTextChars], size_t& length, const wchar_t* text, size_t count) {
    const size_t room = static_cast<size_t>(kTextChars - 1) - length;
    const size_t taken = count < room ? count : room;
    wmemcpy(out + length, text, taken);
    length += taken;
    out[length] = L'\0';
    return taken == count;
}

}  // namespace

int SplitCommandLine(const wchar_t* text, wchar_t (*program)[kTextChars], wchar_t (*arguments)[kTextChars]) {
    return SplitCommandLine(text, program ? *program : nullptr, kTextChars, arguments ? *arguments : nullptr,
                            kTextChars);
}

int SplitCommandLine(const wchar_t* text, wchar_t* program, size_t programChars, wchar_t* arguments,
                     size_t argumentChars) {
    // An empty text would make the parser answer with this program's own path.
    if (!text || !*text) {
        return 0;
    }
    int count = 0;
    const CcLocalMemory<LPWSTR> argv(CommandLineToArgvW(text, &count));
    if (!argv || count < 1) {
        return 0;
    }
    if (program && programChars) {
        lstrcpynW(program, argv[0], static_cast<int>(programChars));
    }
    if (arguments && argumentChars) {
        if (count >= 2) {
            // The parser keeps no positions: the rest begins after the first token, and after its two
            // quotes when the text begins with one.
            size_t at = wcslen(argv[0]) + (text[0] == L'"' ? 2 : 0);
            const size_t length = wcslen(text);
            if (at > length) {
                at = length;
            }
            lstrcpynW(arguments, text + at, static_cast<int>(argumentChars));
        } else {
            arguments[0] = L'\0';
        }
    }
    return 1;
}

void ComposeProgramExplanation(const wchar_t* format, const wchar_t* name, wchar_t (&out)[kTextChars]) {
    out[0] = L'\0';
    size_t length = 0;
    const wchar_t* text = format ? format : L"";
    const wchar_t* placeholder = wcsstr(text, L"%s");
    if (!placeholder) {
        AppendCut(out, length, text, wcslen(text));
    } else if (AppendCut(out, length, text, static_cast<size_t>(placeholder - text))) {
        const wchar_t* filler = name ? name : L"";
        if (AppendCut(out, length, filler, wcslen(filler))) {
            AppendCut(out, length, placeholder + 2, wcslen(placeholder + 2));
        }
    }
    // A cut between the two halves of a surrogate pair would leave half a character.
    if (length == static_cast<size_t>(kTextChars - 1) && IS_HIGH_SURROGATE(out[length - 1])) {
        out[length - 1] = L'\0';
    }
}

}  // namespace settings
