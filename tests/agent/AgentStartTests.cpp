// What an agent's start does: the switches read from its arguments alone, and the route its rights
// choose. The real elevated token of a split administrator cannot be made under Wine (every process
// there runs with a full token, the desktop's too), so the decision is tested here and RunAgent's
// carrying it out through its platform seam in agent_tests.
#include <gtest/gtest.h>

#include <string>

#include "AgentNames.h"
#include "AgentStart.h"

using agent::AgentArguments;
using agent::ChooseStartRoute;
using agent::ReadAgentArguments;
using agent::StartRoute;

namespace {

TEST(AgentArguments, OnlyWholeArgumentsAfterTheProgramNameCount) {
    const struct {
        const wchar_t* commandLine;
        bool stop;
        bool fromDesktopShell;
    } cases[] = {
        // The program's own path, quoted or not, never counts: a folder such as "D:/Extras".
        {L"\"D:/Extras/SentrelBtnCtrlHideWindow.exe\"", false, false},
        {L"D:/Extras/SentrelBtnCtrlHideWindow.exe", false, false},
        {L"\"C:/Tools/E /E/SentrelBtnCtrlHideWindow.exe\"", false, false},
        {L"\"D:/Extras/SentrelBtnCtrlHideWindow.exe\" /E", true, false},
        {L"D:/Extras/SentrelBtnCtrlHideWindow.exe /E", true, false},
        {L"\"C:\\Program Files\\Sentrel\\SentrelBtnCtrlHideWindow.exe\" /E", true, false},
        {L"SentrelBtnCtrlHideWindow.exe \"/E\"", true, false},
        {L"SentrelBtnCtrlHideWindow.exe --x /E", true, false},
        {L"SentrelBtnCtrlHideWindow.exe\t/E", true, false},
        // Only this exact spelling, as the installer and the uninstaller give it.
        {L"SentrelBtnCtrlHideWindow.exe /e", false, false},
        {L"SentrelBtnCtrlHideWindow.exe -E", false, false},
        {L"SentrelBtnCtrlHideWindow.exe --x/Ey", false, false},
        {L"SentrelBtnCtrlHideWindow.exe /Extras", false, false},
        {L"SentrelBtnCtrlHideWindow.exe /EE", false, false},
        {L"SentrelBtnCtrlHideWindow.exe \"/E x\"", false, false},
        {L"SentrelBtnCtrlHideWindow.exe", false, false},
        {L"", false, false},
        {nullptr, false, false},
        {L"   ", false, false},
        {L"SentrelBtnCtrlHideWindow.exe /FromDesktopShell", false, true},
        {L"SentrelBtnCtrlHideWindow.exe /fromdesktopshell", false, false},
        {L"\"D:/Extras/SentrelBtnCtrlHideWindow.exe\" /FromDesktopShell /E", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.commandLine ? c.commandLine : L"(null)")));
        const AgentArguments arguments = ReadAgentArguments(c.commandLine);
        EXPECT_EQ(arguments.stop, c.stop);
        EXPECT_EQ(arguments.fromDesktopShell, c.fromDesktopShell);
    }
}

TEST(AgentStartRoute, OnlyAFullTokenThatTheDesktopLacksGoesThroughTheShell) {
    constexpr TOKEN_ELEVATION_TYPE kDefault = TokenElevationTypeDefault;
    constexpr TOKEN_ELEVATION_TYPE kFull = TokenElevationTypeFull;
    constexpr TOKEN_ELEVATION_TYPE kLimited = TokenElevationTypeLimited;
    const struct {
        const char* what;
        bool stop;
        bool fromDesktopShell;
        TOKEN_ELEVATION_TYPE own;
        bool shellKnown;
        TOKEN_ELEVATION_TYPE shell;
        StartRoute route;
    } cases[] = {
        {"a stop, unelevated", true, false, kLimited, true, kLimited, StartRoute::StopRunningAgent},
        {"a stop, elevated: no start to hand over", true, false, kFull, true, kLimited, StartRoute::StopRunningAgent},
        {"a stop that came through the shell", true, true, kFull, false, kDefault, StartRoute::StopRunningAgent},
        {"the limited half of a split token", false, false, kLimited, true, kLimited, StartRoute::Run},
        {"the limited half, from the shell", false, true, kLimited, true, kLimited, StartRoute::Run},
        // No linked token: a standard user, or an administrator without User Account Control, whose
        // desktop has the same rights; going through the shell would come back the same, forever.
        {"a token without a linked one", false, false, kDefault, true, kDefault, StartRoute::Run},
        {"a token without a linked one, no shell", false, false, kDefault, false, kDefault, StartRoute::Run},
        {"elevated, the desktop limited", false, false, kFull, true, kLimited, StartRoute::StartThroughShell},
        {"elevated, the desktop a standard user's", false, false, kFull, true, kDefault,
         StartRoute::StartThroughShell},
        {"elevated, no shell to ask", false, false, kFull, false, kDefault, StartRoute::StartThroughShell},
        {"elevated, the desktop elevated too (Wine's)", false, false, kFull, true, kFull, StartRoute::Run},
        {"elevated after the shell's start", false, true, kFull, true, kLimited, StartRoute::EndElevated},
        {"elevated after the shell's start, no shell", false, true, kFull, false, kDefault, StartRoute::EndElevated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AgentArguments arguments;
        arguments.stop = c.stop;
        arguments.fromDesktopShell = c.fromDesktopShell;
        EXPECT_EQ(static_cast<int>(ChooseStartRoute(arguments, c.own, c.shellKnown, c.shell)),
                  static_cast<int>(c.route));
    }
}

}  // namespace
