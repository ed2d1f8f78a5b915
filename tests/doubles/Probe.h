#pragma once

// probe.exe: a program that tests let the suite start under any name (copied as "GlowAdjust.exe",
// "KeyPulse.exe", "My Tool.exe"...). Every start appends one line to "<its own full path>.log":
//
//   QPC <tab> PROCESS ID <tab> CURRENT DIRECTORY <tab> OWN FOLDER <tab> ARGUMENTS <newline>
//
// in UTF-8: the QueryPerformanceCounter value at entry, decimal; the process id, decimal; the current
// directory as GetCurrentDirectoryW gives it; the folder of the program without a trailing backslash;
// the text after the program name on the command line. In the three texts a backslash, tab, line feed
// and carriage return are written as \\, \t, \n and \r, so a line always holds exactly five fields.
// The line goes down in one write to a file opened with FILE_APPEND_DATA only, so starts at the same
// moment keep their lines whole. After writing, the probe sets the manual-reset event below.
//
// A probe stays alive after writing while a file "<its own full path>.stay" exists, until the release
// event is set (at most kProbeStayLimitMs). Otherwise it ends at once with exit code 0.
// testsupport::ProbeLog (tests/support/ProbeLog.h) reads the log and drives both events.
namespace probe {

inline constexpr wchar_t kWrittenEventName[] = L"Local\\SentrelSim.Probe.Written";
inline constexpr wchar_t kReleaseEventName[] = L"Local\\SentrelSim.Probe.Release";
inline constexpr wchar_t kLogSuffix[] = L".log";
inline constexpr wchar_t kStaySuffix[] = L".stay";
inline constexpr unsigned long kStayLimitMs = 60000;

// Exit codes: 0 recorded; 1 own path unknown; 2 log not written.

}  // namespace probe
