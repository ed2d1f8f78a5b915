#pragma once

#include "ButtonRecords.h"

// "Is the button on?" has three answers, each named here and used wherever the question is asked; and
// "is the sound on?" one.

// The agent acts on a button whose EnableButton is anything but 0 (also a number the settings program
// would never store, and the unset marker when seeding could not store a default).
constexpr bool AgentActsOn(int enableButton) { return enableButton != 0; }

// The main dialog shows the settings key's button "on" only for 1: the one number its check box stores.
constexpr bool ShownAsOn(int enableButton) { return enableButton == 1; }

// A program's own key gives the button a setting of its own when its EnableButton is stored there as a
// number, whatever the number; otherwise the button follows the settings key.
constexpr bool ProgramKeyOwnsButton(bool enableButtonIsNumber) { return enableButtonIsNumber; }

// The confirmation sound ("SoundModeSet") is on for exactly 1, for the agent and the main dialog alike.
constexpr bool SoundIsOn(int soundMode) { return soundMode == 1; }

// What a program's own key that owns the button makes of its EnableButton: on (1) for any number but 0.
constexpr int OwnEnableButton(int storedEnableButton) { return AgentActsOn(storedEnableButton) ? 1 : 0; }

// A held or double gesture is set when its EnableButton is stored as a number other than 0 (read as every
// number is): in the program's own key for the program in front when that key holds it, else in the
// settings key.
constexpr bool GestureIsSet(bool enableButtonIsNumber, int enableButton) {
    return enableButtonIsNumber && AgentActsOn(enableButton);
}

// A held or double gesture's record that holds nothing (not set, no action, no texts) is stored as no
// values at all: the key of a user who never sets one stays as it was.
inline bool IsBlankGesture(const GestureConfig& gesture) {
    return gesture.EnableButton == 0 && gesture.EnableAction == 0 && gesture.ScanCode == 0 && !gesture.Program[0] &&
           !gesture.Explanation[0] && !gesture.CmdLine[0] && !gesture.CurrentDir[0] && !gesture.Keys[0] &&
           gesture.IfRunning == 0;
}

// What a program action does when its program already runs, for the number stored as its IfRunning (read
// as every number is, its low 16 bits): 1 and 2 are their choices; 0, a missing value, a value of another
// type and every other number start the program again, as before there was a choice.
constexpr WhenRunning WhenRunningOf(int storedIfRunning) {
    return storedIfRunning == StoredNumber(WhenRunning::Show)             ? WhenRunning::Show
           : storedIfRunning == StoredNumber(WhenRunning::ShowOrMinimise) ? WhenRunning::ShowOrMinimise
                                                                          : WhenRunning::StartAgain;
}
