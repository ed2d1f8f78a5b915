#include "AgentStart.h"

#include <shellapi.h>

#include <cwchar>

#include "AgentNames.h"
#include "CcHandles.h"

namespace agent {

AgentArguments ReadAgentArguments(const wchar_t* commandLine) {
    AgentArguments arguments;
    // CommandLineToArgvW answers an empty line with the program's own path, never with an argument.
    if (!commandLine || !commandLine[0]) {
        return arguments;
    }
    int count = 0;
    // It splits off the program name by the loader's rules (quoted, or up to the first blank), so a
    // folder such as "D:/Extras" never reads as a switch.
    CcLocalMemory<LPWSTR> argv(CommandLineToArgvW(commandLine, &count));
    if (!argv) {
        return arguments;
    }
    for (int index = 1; index < count; ++index) {
        const wchar_t* argument = argv[static_cast<size_t>(index)];
        // Whole arguments in this exact spelling, as the installer and the uninstaller give them: "/e",
        // "-E" or "/Extras" are no stop, and an unknown argument is no error.
        if (wcscmp(argument, kStopSwitch) == 0) {
            arguments.stop = true;
        } else if (wcscmp(argument, kFromDesktopShellSwitch) == 0) {
            arguments.fromDesktopShell = true;
        }
    }
    return arguments;
}

StartRoute ChooseStartRoute(const AgentArguments& arguments, TOKEN_ELEVATION_TYPE own, bool shellKnown,
                            TOKEN_ELEVATION_TYPE shell) {
    // A stop starts nothing, whatever its rights.
    if (arguments.stop) {
        return StartRoute::StopRunningAgent;
    }
    if (own != TokenElevationTypeFull) {
        return StartRoute::Run;
    }
    if (shellKnown && shell == TokenElevationTypeFull) {
        return StartRoute::Run;
    }
    if (arguments.fromDesktopShell) {
        return StartRoute::EndElevated;
    }
    return StartRoute::StartThroughShell;
}

}  // namespace agent
