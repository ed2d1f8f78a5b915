#pragma once
// What the simulated monitor configuration library (dxva2.dll, built here) and its users (the tests'
// simmonitors helpers) share: where its state lives in the prefix's registry and the values there.
//
// HKCU\Software\SentrelSim\Monitors holds one subkey per simulated physical monitor, "1", "2", ... in order
// (the first missing number ends the list). Each has:
//   "Display"  REG_SZ     the GDI device name of the screen it is on ("\\.\DISPLAY1")
//   "Minimum", "Maximum", "Level"  REG_DWORD  its brightness range and current brightness
//   "CallMs"   REG_DWORD  how long each GetMonitorBrightness / SetMonitorBrightness call takes (missing: 40)
//   "Answers"  REG_DWORD  0: it refuses DDC/CI, every Get and Set fails (missing: 1)
//   "Sets"     REG_DWORD  SetMonitorBrightness calls that reached it, refused ones included
// A screen without a configured monitor has one physical monitor that refuses DDC/CI, as a notebook's
// built-in panel does on real hardware.
#include <windows.h>

namespace monitorsim {

inline constexpr const wchar_t* kMonitorsKey = L"Software\\SentrelSim\\Monitors";

inline constexpr const wchar_t* kDisplayValue = L"Display";
inline constexpr const wchar_t* kMinimumValue = L"Minimum";
inline constexpr const wchar_t* kMaximumValue = L"Maximum";
inline constexpr const wchar_t* kLevelValue = L"Level";
inline constexpr const wchar_t* kCallMsValue = L"CallMs";
inline constexpr const wchar_t* kAnswersValue = L"Answers";
inline constexpr const wchar_t* kSetsValue = L"Sets";

inline constexpr DWORD kDefaultCallMs = 40;

// The description of configured monitor n is "Simulated monitor <n>"; the screen's own refusing one has this.
inline constexpr const wchar_t* kRefusingMonitorDescription = L"Simulated built-in panel";

// A test's gate on a monitor's bus: while a manual-reset event named kCallGatePrefix<n> exists, each Get
// and Set call of monitor n sets the event kCallArrivedPrefix<n> (when that exists) and waits, before its
// bus time, until the gate is signalled (at most kLongestGateMs, should the test be gone).
inline constexpr const wchar_t* kCallGatePrefix = L"Local\\SentrelSimMonitorGate";
inline constexpr const wchar_t* kCallArrivedPrefix = L"Local\\SentrelSimMonitorArrived";
inline constexpr DWORD kLongestGateMs = 60000;

// The platform's DDC/CI failures (winerror.h of the Windows SDK; mingw-w64 lacks the graphics codes).
// A refusing monitor answers Get and Set with the first, GetMonitorCapabilities with the second.
inline constexpr DWORD kI2cErrorTransmittingData = 0xC0262582;     // ERROR_GRAPHICS_I2C_ERROR_TRANSMITTING_DATA
inline constexpr DWORD kDdcciInvalidMessageCommand = 0xC0262589;   // ERROR_GRAPHICS_DDCCI_INVALID_MESSAGE_COMMAND

}  // namespace monitorsim
