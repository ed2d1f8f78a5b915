#pragma once

#include <string>
#include <unordered_map>

// The names the shell shows for the Start Menu's files and folders, without asking the shell where its
// answer is known in advance.
//
// A shortcut (.lnk, .url) shows its file title and a folder its file name, unless a desktop.ini gives a
// localised name: the folder's own for a folder, its parent's for anything in it. Only those, and every
// other kind of file (whose extension the shell shows or hides by the user's choice), are asked for. The
// result is the same either way, so a text shown once never changes when the shell's answer comes in.
//
// One object per thread: it keeps what it learnt about folders.
class CStartMenuNames {
public:
    // True when the shell must be asked for the name of `path`.
    bool NeedsShell(const std::wstring& path, bool folder);
    // The name the shell shows for `path`: empty for a path that is gone, the file name when the shell
    // gives none.
    std::wstring NameOf(const std::wstring& path, bool folder);

private:
    bool HasDesktopIni(const std::wstring& folder);
    std::unordered_map<std::wstring, bool> m_desktopIni;
};
