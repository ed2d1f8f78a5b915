#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ButtonStore.h"

// Buttons that mean something else in a chosen program. Each program with settings of its own has a key
// below the programs key, named by its file name ("POWERPNT.EXE"; key names compare without case, and so
// does the agent), holding the per-button value names of the settings key. A button has its own setting
// in that program when its "Btn<n>EnableButton" is there as a REG_DWORD (ProgramKeyOwnsButton), read as
// every number is (StoredValueDecoder.h): 0, the button does nothing there; anything else, the
// program's values apply. Without it the button follows the settings key.
//
// A program's key is never seeded and no read writes to it: a missing text reads as empty, a missing
// number as kUnsetNumber (nothing happens). "SoundModeSet" and the timings are global.
inline constexpr wchar_t kProgramSettingsKey[] = L"Software\\Norvane\\SentrelBtnCtrl\\Component\\ShortcutButton\\Programs";
// The store holds at most this many program keys: a write that would leave more is refused, and a listing
// that meets more (put there by hand) fails rather than take some and leave the others out.
inline constexpr int kMaxProgramKeys = 100;
// A program key's name: a file name, so no backslash, slash or control character, of 1 to 255 characters
// (the registry's limit for a key name: a longer one could never be written).
inline constexpr size_t kMaxProgramNameChars = 255;

bool IsProgramKeyName(const wchar_t* name);
// What follows the last backslash or slash of `path` (all of it when there is none).
std::wstring FileNameOfPath(const wchar_t* path);
// "<programsKey>\<fileName>"; empty when `fileName` is no program key name.
std::wstring ProgramKeyPath(const wchar_t* programsKey, const wchar_t* fileName);

// The agent's read at an action: when `fileName` (a program key name; empty for none) has its own
// setting for `button`, its values replace the button's in `settings` and the result is true; SoundMode
// stays. One open of the program's key, for reading. False, with `settings` unchanged, when there is no
// such key or no own setting there.
bool ReadProgramButtonAction(const wchar_t* programsKey, const wchar_t* fileName, int button,
                             ButtonActionSettings& settings);
// The same for any gesture: the program's key owns a held or double gesture when it holds that gesture's
// EnableButton as a number ("Btn<n>LongEnableButton"), each gesture on its own.
bool ReadProgramGestureAction(const wchar_t* programsKey, const wchar_t* fileName, int button, Gesture gesture,
                              ButtonActionSettings& settings);

// Which gestures of `button` are set with the program `fileName` in front (empty for none): the press
// always; a held or double gesture by GestureIsSet, from the program's key when it holds the gesture's
// EnableButton as a number, else from `store`'s settings key. Reads only: one open of each key at most.
SetGestures ReadSetGestures(const CButtonStore& store, const wchar_t* programsKey, const wchar_t* fileName, int button);

// The names of the program keys below `programsKey`, in the registry's order. A key whose name is no
// program key name (a slash in it) is passed over and does not count. Listed, also with none when the
// programs key is missing; TooMany when more than kMaxProgramKeys are there; Failed when the programs key
// exists but cannot be listed. `out` is empty unless Listed.
enum class ProgramKeyListing { Listed, TooMany, Failed };
ProgramKeyListing ListProgramKeys(const wchar_t* programsKey, std::vector<std::wstring>& out);
