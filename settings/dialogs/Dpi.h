#pragma once

#include <windows.h>

// The display scale, through the per-monitor functions of Windows 10 (1607 and later) where the system
// has them. They are looked up at run time: the programs also run on Windows 7 to 8.1, which know one
// scale for all monitors and would refuse to start a program importing them.

namespace settings {

// The scale (dots per inch) `window` is drawn at: GetDpiForWindow, else the screen's.
UINT WindowDpi(HWND window);

// System metric `index` (SM_CXICON and the like) at the scale `dpi`: GetSystemMetricsForDpi, else the
// system's value scaled from the screen's scale to `dpi`.
int MetricForDpi(int index, UINT dpi);

}  // namespace settings
