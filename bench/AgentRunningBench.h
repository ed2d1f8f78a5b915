// The agent bench's figures of a program that already runs (AgentRunningBench.cpp), called from
// AgentBench.cpp's main.
#pragma once

#include <string>

namespace agentbench {

// Part 10: press to a running program's window in the front with "Btn1IfRunning" 1, the window first
// behind another window, then minimised, against a minimal program that brings the same window to the
// front itself (ForegroundSetter.exe), in paired rounds.
void ShowRunningProgram(const std::wstring& agentProgram, int minRounds, int maxRounds);

// Part 11: press to program start with "Btn1IfRunning" 0 of this build's agent (which takes the
// foreground grant before the start) against another agent program, in paired rounds; and, in this
// build's agent alone, a press with "IfRunning" 1 of a program that does not run (its windows are looked
// for, then it is started) against one with 0.
void StartWithGrant(const std::wstring& thisAgent, const std::wstring& otherAgent, int minRounds, int maxRounds);

}  // namespace agentbench
