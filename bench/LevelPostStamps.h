#pragma once

// What LevelPost.exe and the brightness bench share: one named file mapping, made by the bench, in which
// LevelPost.exe stamps the moments of its steps (QueryPerformanceCounter values, one clock for every
// process), so that the bench can tell where a level's road to the screen takes its time. A stamp left 0
// was not reached.
#include <windows.h>

namespace levelpost {

inline constexpr wchar_t kStampsName[] = L"Local\\SentrelBench.LevelPost.Stamps";

struct Stamps {
    volatile LONGLONG entered;  // wWinMain entered
    volatile LONGLONG loaded;   // user32 loaded and its functions found
    volatile LONGLONG pointed;  // the screens read (with "screens") and the primary screen's centre taken
    volatile LONGLONG found;    // the agent's window found, the message registered
    volatile LONGLONG posted;   // PostMessageW returned
};

}  // namespace levelpost
