#pragma once

#include <windows.h>

#include "TextMgr.h"

// What the agent and the settings program both know of the agent: how other processes find it, and where
// the touch-panel driver library it needs lies. The agent's own names (agent/AgentNames.h) refer to these.
namespace agentfacts {

// The agent's program file, beside the settings program.
inline constexpr wchar_t kAgentProgram[] = L"SentrelBtnCtrlHideWindow.exe";
// Its existence is the agent's single-instance test.
inline constexpr wchar_t kMutexName[] = L"SENTRELBTNCTRLHIDEWINDOWF6EE98D546FD4ff29FB22557E836F4E8";
// Class and title of the agent's hidden window; the touch-panel driver and a stopping instance find it by
// class.
inline constexpr wchar_t kWindowClassName[] = L"NVSENTREL055E5F32E1C649A70820940AC";
// Class of the agent's brightness level windows (one per screen); their text is the level shown ("37%").
inline constexpr wchar_t kLevelWindowClassName[] = L"SentrelBtnCtrlBrightnessLevel";

// The touch-panel driver library below the Program Files folder; the USBRTP one is chosen when the
// settings file's "SECOND_DISP_FLAG" is exactly "1".
inline constexpr wchar_t kDriverLibraryTab[] = L"\\NVC\\RTP\\USBTab\\TpadApi.dll";
inline constexpr wchar_t kDriverLibraryRtp[] = L"\\NVC\\RTP\\USBRTP\\TpadApi.dll";
// The exports that make the library complete, in the order the agent looks them up.
inline constexpr const char* kDriverExports[] = {"SetRTPOutputMode", "GetRTPOutputMode", "GetRTPButtonData"};
inline constexpr int kDriverExportCount = 3;

// The library's full path below `programFiles` (the Program Files folder), chosen by the settings file's
// "SECOND_DISP_FLAG" through `texts`. 1 when it fits, else 0 with `out` empty.
int DriverLibraryPathIn(const wchar_t* programFiles, CTextMgr& texts, wchar_t (&out)[kTextChars]);

}  // namespace agentfacts
