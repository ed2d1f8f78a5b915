#pragma once
// Tools for the brightness tool's tests: the simulated panel and backlight drivers (sim/), the hotkey
// utility's registry key, Wine's per-program Windows version, a folder holding a copy of the tool, and
// a runner that reads and closes the message boxes that a program shows.

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "BacklightSim.h"
#include "PanelSim.h"
#include "TestSupport.h"

namespace glowtest {

// Path of a stand-in built under <build>/sim.
std::wstring SimPath(const std::wstring& relative);

// The simulated panel behind "\\.\LCD". Set replaces its whole state and clears its counters.
class PanelSim {
public:
    PanelSim();
    ~PanelSim();
    PanelSim(const PanelSim&) = delete;
    PanelSim& operator=(const PanelSim&) = delete;

    void Set(const std::vector<unsigned char>& levels, unsigned char acLevel, unsigned char dcLevel,
             unsigned char policy, unsigned long failMask = 0) const;
    SIM_PANEL_STATE Get() const;

private:
    HANDLE m_device;
};

// The simulated backlight driver, through its private control device.
class BacklightSim {
public:
    BacklightSim();
    ~BacklightSim();
    BacklightSim(const BacklightSim&) = delete;
    BacklightSim& operator=(const BacklightSim&) = delete;

    // present: whether its device interface can be found; the counters start again from 0.
    void Set(bool present, unsigned long levelCount, unsigned long currentLevel, unsigned long capabilities,
             unsigned long failMask = 0) const;
    SIM_BACKLIGHT_STATE Get() const;

private:
    HANDLE m_device;
};

// HKEY_LOCAL_MACHINE "SOFTWARE\Norvane\NVK02E3", where the tool finds the hotkey utility. Gone when the
// object is made and when it goes.
class UtilityKey {
public:
    UtilityKey();
    ~UtilityKey();
    UtilityKey(const UtilityKey&) = delete;
    UtilityKey& operator=(const UtilityKey&) = delete;

    void SetString(const wchar_t* name, const std::wstring& value) const;

private:
    static void Remove();
};

// Wine's per-program Windows version: programs of this file name see the named version (e.g. "winxp64",
// major version 5) while the object lives.
class ProgramWindowsVersion {
public:
    ProgramWindowsVersion(const std::wstring& programFile, const wchar_t* version);
    ~ProgramWindowsVersion();
    ProgramWindowsVersion(const ProgramWindowsVersion&) = delete;
    ProgramWindowsVersion& operator=(const ProgramWindowsVersion&) = delete;

private:
    std::wstring m_subKey;
};

// Writes a hotkey utility stand-in's answers file beside it.
struct UtilityAnswers {
    DWORD version = 0x311;
    int versionResult = 0;
    DWORD ledInfo = 0x4000;
    int ledResult = 0;
};
void WriteUtilityAnswers(const std::wstring& library, const UtilityAnswers& answers);
// The calls that the stand-in recorded, one "<export> <value found>" each.
std::vector<std::string> ReadLogLines(const std::wstring& path);

// A temporary folder holding a copy of GlowAdjust.exe and, on request, a language file.
class ToolFolder {
public:
    ToolFolder();
    // Language.ini naming one folder as default, whose ShortcutButton.ini holds these lines of [NVWSGUI].
    void WriteLanguageFile(const std::wstring& interfaceLines) const;
    // Copies a file into the folder under the given name.
    void Add(const std::wstring& from, const std::wstring& name) const;

    std::wstring Tool() const { return m_temp.File(L"GlowAdjust.exe"); }
    std::wstring File(const std::wstring& name) const { return m_temp.File(name); }

private:
    testsupport::TempDir m_temp;
};

// A message box that a program showed: its caption and text, as read before it was closed.
struct ShownBox {
    std::wstring caption;
    std::wstring text;
    bool icon = false;             // shows an icon
    bool okOnly = false;           // has an OK button and no Cancel, Yes or No button
};

struct WatchedRun {
    bool finished = false;
    DWORD exitCode = 0;
    std::vector<ShownBox> boxes;
};

// Runs a program to its end. Each message box that it shows (a "#32770" window of its process) is read
// and closed with OK, so the program goes on.
// `currentDirectory` empty: the test's own.
WatchedRun RunWatchingBoxes(const std::wstring& program, const std::wstring& arguments,
                            const std::wstring& currentDirectory = std::wstring(), DWORD timeoutMs = 20000);

}  // namespace glowtest
