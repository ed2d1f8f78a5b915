// Imports winmm, wtsapi32 and powrprof the usual way and calls one function of each: the control that
// shows a library planted beside a program is taken by an ordinary import from that folder.
#include <windows.h>
#include <mmsystem.h>
#include <powrprof.h>
#include <wtsapi32.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    PlaySoundW(nullptr, nullptr, 0);
    WTSUnRegisterSessionNotification(nullptr);
    GLOBAL_POWER_POLICY global = {};
    POWER_POLICY active = {};
    GetCurrentPowerPolicies(&global, &active);
    return 0;
}
