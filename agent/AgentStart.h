#pragma once

#include <windows.h>

// What an agent's start does, decided from its arguments and its rights before anything else happens.
namespace agent {

// The switches the agent knows, from the arguments alone: the program's own path (argv[0]) never counts.
struct AgentArguments {
    // kStopSwitch ("/E") as a whole argument: stop the running agent.
    bool stop = false;
    // kFromDesktopShellSwitch: this start is the one an elevated agent had the desktop shell make.
    bool fromDesktopShell = false;
};

// Reads the arguments of a whole command line as GetCommandLineW gives it (the program name first,
// quoted or not). Null or empty: no switches.
AgentArguments ReadAgentArguments(const wchar_t* commandLine);

enum class StartRoute {
    StopRunningAgent,  // "/E": stop the agent of this session, start nothing
    Run,               // run here: the single-instance test, the window, the driver
    StartThroughShell,  // start again through the desktop shell, with its rights, and end
    EndElevated,       // end without binding the driver: it would run with rights the user's desktop lacks
};

// The route of a start. `own` is this process's elevation type; `shellKnown`/`shell` the desktop
// shell's (StartThroughDesktopShell's process). Only the elevated half of a split administrator token
// (TokenElevationTypeFull) has a lower token to go back to; a token without a linked one
// (TokenElevationTypeDefault: a standard user, or an administrator without User Account Control) has
// not, and "elevated" (TokenElevation) alone would send such an agent through a shell with the same
// token again and again. A shell that itself runs with a full token (an elevated desktop, and Wine's,
// where every process runs so) would start the agent with the same rights: the agent then runs as it
// is, with no more rights than the desktop itself. A start that came through the shell and is still
// elevated ends rather than asking the shell once more.
StartRoute ChooseStartRoute(const AgentArguments& arguments, TOKEN_ELEVATION_TYPE own, bool shellKnown,
                            TOKEN_ELEVATION_TYPE shell);

}  // namespace agent
