#pragma once

// Every key that the programs look up in the per-language settings file "ShortcutButton.ini".
// Code names keys through these constants only, so the language-file test (tests/lang) can check that
// each shipped language defines each of them.

namespace textkey {

// Section of all interface texts and flags.
inline constexpr wchar_t kDefaultSection[] = L"NVWSGUI";
// Per-button default sections: this name with the button number 1 to 5 (IndexedKey).
inline constexpr wchar_t kButtonSection[] = L"IDB_BUTTON";
inline constexpr int kButtonCount = 5;

// The formats of the language files, in the order they came; each brought the keys of section "NVWSGUI"
// that name it in the table below, and a file of one format has the keys of every format up to it. A
// file that a translator made for a format before the shipped one lacks the keys of the formats after
// its own: CTextMgr takes such a text from its stand-in in the same file (kStandInTexts), else from the
// default language's file, and does so only for keys of a format after First, so that a key every file
// has never shows another language's text.
enum class Format {
    First,                       // the main, assignment and advanced dialogs, the keyboard events, the flags
    SaveFailure,                 // the message of a save that failed
    StatusLineAndTransfer,       // the agent's status line; export and import with their messages
    Mnemonics,                   // the picture's push buttons' own texts, the assignment dialog's list labels
    FileDialogFailure,           // the message of a file dialog that cannot open
    ImportWhileSettingsOpen,     // the import's refusal while a settings window is open
    ElevatedStart,               // the agent not started by an elevated settings program
    ImportQuestion,              // the import's list of the programs it would start, and its question
    KeyCombinations,             // a button's key combination: its controls and messages (and the keyboard
                                 // events' MY_KBEVENT_KEYS entries, which this table does not list)
    WorkingFolderAndLogonStart,  // Browse for the working folder, the logon start, too long parameters
    ProgramButtons,              // buttons for a chosen program: the choice, Add program, Remove
    ProgramKeyLimit,             // the transfer's refusals of more than 100 programs' keys
    ImportQuestionFolder,        // a start's working folder in the import's question
    AgentStartBound,             // the status line of an agent that did not show its window in time
    Gestures,                    // held and double gestures: the assignment dialog's choice, the main
                                 // dialog's rows, the timing dialog
    RunningPrograms,             // what a program action does when its program already runs
    Brightness,                  // the brightness dialog: which screens the brightness buttons change
};
// The format of the language files the suite ships.
inline constexpr Format kShippedFormat = Format::Brightness;

// Keys of section "NVWSGUI" read as text or as integers. X(constant name, key, format that brought it)
#define SUITE_INTERFACE_TEXT_KEYS(X)                                                                 \
    /* message boxes */                                                                              \
    X(kMsgBoxTitle, L"IDC_MSGBOX_TITLE", First)                                                      \
    X(kMsgLoadDefault, L"MSG_LOAD_DEFAULT", First)                                                   \
    X(kMsgNoPathFileExists, L"MSG_NO_PATHFILEEXISTS", First)                                         \
    X(kMsgNoPathFileCannotBeSpecified, L"MSG_NO_PATHFILE_CANNOT_BE_SPECIFIED", First)                \
    X(kMsgTwoMoreFiles, L"MSG_TWO_MORE_FILES", First)                                                \
    X(kMsgSaveFailed, L"MSG_SAVE_FAILED", SaveFailure)                                               \
    X(kMsgParametersTooLong, L"MSG_PARAMETERS_TOO_LONG", WorkingFolderAndLogonStart)                 \
    X(kMsgIsStarted, L"MSG_IS_STARTED", First)                                                       \
    X(kMsgUnsupport, L"MSG_UNSUPPORT", First)                                                        \
    X(kMsgNonInstallUtility, L"MSG_NON_INSTALL_NORVANE_SYSTEM_EX_UTY", First)                        \
    X(kMsgNonSupportUtility, L"MSG_NON_SUPPORT_NORVANE_SYSTEM_EX_UTY", First)                        \
    /* main dialog */                                                                                \
    X(kMainDialogCaption, L"IDD_DIALOG1", First)                                                     \
    X(kMainExplanation1, L"IDC_STATIC_EXPLANATION1", First)                                          \
    X(kMainExplanation2, L"IDC_STATIC_EXPLANATION2", First)                                          \
    X(kMainExplanation3, L"IDC_STATIC_EXPLANATION3", First)                                          \
    X(kButton1Caption, L"IDB_BUTTON1", First)                                                        \
    X(kButton2Caption, L"IDB_BUTTON2", First)                                                        \
    X(kButton3Caption, L"IDB_BUTTON3", First)                                                        \
    X(kButton4Caption, L"IDB_BUTTON4", First)                                                        \
    X(kButton5Caption, L"IDB_BUTTON5", First)                                                        \
    /* the push buttons beside the picture, when the program shows them: texts of their own, so that \
       their mnemonics differ from those of the rows' check boxes, which keep the captions above */  \
    X(kAssignButton1, L"IDB_ASSIGN_BUTTON1", Mnemonics)                                              \
    X(kAssignButton2, L"IDB_ASSIGN_BUTTON2", Mnemonics)                                              \
    X(kAssignButton3, L"IDB_ASSIGN_BUTTON3", Mnemonics)                                              \
    X(kAssignButton4, L"IDB_ASSIGN_BUTTON4", Mnemonics)                                              \
    X(kAssignButton5, L"IDB_ASSIGN_BUTTON5", Mnemonics)                                              \
    X(kSettingStatus, L"IDS_SETTING_STATUS", First)                                                  \
    X(kSettingExplanation, L"IDS_SETTING_EXPLANATION", First)                                        \
    X(kSoundModeCheck, L"IDC_CHECK_SOUND_MODE_SET", First)                                           \
    X(kRestoreDefaults, L"IDB_DEFAULT", First)                                                       \
    X(kOk, L"IDOK", First)                                                                           \
    X(kCancel, L"IDCANCEL", First)                                                                   \
    X(kActionApplication, L"STATIC_APP", First)                                                      \
    X(kActionKeyboardEvent, L"STATIC_KBEVENT", First)                                                \
    /* main dialog: the agent's status line, back up and restore */                                  \
    X(kAgentRunning, L"IDS_AGENT_RUNNING", StatusLineAndTransfer)                                    \
    X(kAgentNotRunning, L"IDS_AGENT_NOT_RUNNING", StatusLineAndTransfer)                             \
    X(kAgentDidNotStart, L"IDS_AGENT_DID_NOT_START", AgentStartBound)                                \
    X(kAgentNoLibrary, L"IDS_AGENT_NO_LIBRARY", StatusLineAndTransfer)                               \
    X(kAgentNoLogonStart, L"IDS_AGENT_NO_LOGON_START", WorkingFolderAndLogonStart)                   \
    X(kStartAgent, L"IDB_START_AGENT", StatusLineAndTransfer)                                        \
    X(kRestoreLogonStart, L"IDB_RESTORE_LOGON_START", WorkingFolderAndLogonStart)                    \
    X(kMsgAgentStartFailed, L"MSG_AGENT_START_FAILED", StatusLineAndTransfer)                        \
    X(kMsgAgentStartElevated, L"MSG_AGENT_START_ELEVATED", ElevatedStart)                            \
    X(kMsgLogonStartFailed, L"MSG_LOGON_START_FAILED", WorkingFolderAndLogonStart)                   \
    X(kExportButton, L"IDB_EXPORT", StatusLineAndTransfer)                                           \
    X(kImportButton, L"IDB_IMPORT", StatusLineAndTransfer)                                           \
    X(kExportTitle, L"IDS_EXPORT_TITLE", StatusLineAndTransfer)                                      \
    X(kImportTitle, L"IDS_IMPORT_TITLE", StatusLineAndTransfer)                                      \
    X(kMsgFileDialogFailed, L"MSG_FILE_DIALOG_FAILED", FileDialogFailure)                            \
    X(kMsgImportStarts, L"MSG_IMPORT_STARTS", ImportQuestion)                                        \
    X(kMsgImportStartsQuestion, L"MSG_IMPORT_STARTS_QUESTION", ImportQuestion)                       \
    X(kImportStartsFolder, L"IDS_IMPORT_STARTS_FOLDER", ImportQuestionFolder)                        \
    X(kTransferFilter, L"IDS_TRANSFER_FILTER", StatusLineAndTransfer)                                \
    X(kMsgTransferUsage, L"MSG_TRANSFER_USAGE", StatusLineAndTransfer)                               \
    X(kMsgTransferFileNotFound, L"MSG_TRANSFER_FILE_NOT_FOUND", StatusLineAndTransfer)               \
    X(kMsgTransferFileEmpty, L"MSG_TRANSFER_FILE_EMPTY", StatusLineAndTransfer)                      \
    X(kMsgTransferFileTooLarge, L"MSG_TRANSFER_FILE_TOO_LARGE", StatusLineAndTransfer)               \
    X(kMsgTransferNotRegistryScript, L"MSG_TRANSFER_NOT_REGISTRY_SCRIPT", StatusLineAndTransfer)     \
    X(kMsgTransferMalformed, L"MSG_TRANSFER_MALFORMED", StatusLineAndTransfer)                       \
    X(kMsgTransferOtherKey, L"MSG_TRANSFER_OTHER_KEY", StatusLineAndTransfer)                        \
    X(kMsgTransferUnknownValue, L"MSG_TRANSFER_UNKNOWN_VALUE", StatusLineAndTransfer)                \
    X(kMsgTransferWrongType, L"MSG_TRANSFER_WRONG_TYPE", StatusLineAndTransfer)                      \
    X(kMsgTransferBadValue, L"MSG_TRANSFER_BAD_VALUE", StatusLineAndTransfer)                        \
    X(kMsgTransferEmbeddedNul, L"MSG_TRANSFER_EMBEDDED_NUL", StatusLineAndTransfer)                  \
    X(kMsgTransferDuplicateValue, L"MSG_TRANSFER_DUPLICATE_VALUE", StatusLineAndTransfer)            \
    X(kMsgTransferNoSettings, L"MSG_TRANSFER_NO_SETTINGS", StatusLineAndTransfer)                    \
    X(kMsgTransferReadFailed, L"MSG_TRANSFER_READ_FAILED", StatusLineAndTransfer)                    \
    X(kMsgTransferWriteFileFailed, L"MSG_TRANSFER_WRITE_FILE_FAILED", StatusLineAndTransfer)         \
    X(kMsgTransferRegistryWriteFailed, L"MSG_TRANSFER_REGISTRY_WRITE_FAILED", StatusLineAndTransfer) \
    X(kMsgTransferRestoreFailed, L"MSG_TRANSFER_RESTORE_FAILED", StatusLineAndTransfer)              \
    X(kMsgTransferSettingsOpen, L"MSG_TRANSFER_SETTINGS_OPEN", ImportWhileSettingsOpen)              \
    X(kMsgTransferBadKeyCombination, L"MSG_TRANSFER_BAD_KEY_COMBINATION", KeyCombinations)           \
    X(kMsgTransferTooManyPrograms, L"MSG_TRANSFER_TOO_MANY_PROGRAMS", ProgramKeyLimit)               \
    X(kMsgTransferTooManyStoredPrograms, L"MSG_TRANSFER_TOO_MANY_STORED_PROGRAMS", ProgramKeyLimit)  \
    /* button assignment dialog */                                                                   \
    X(kButtonDialogTitle1, L"IDD_BTNXXDLG_TITLE1", First)                                            \
    X(kButtonDialogTitle2, L"IDD_BTNXXDLG_TITLE2", First)                                            \
    X(kButtonDialogTitle3, L"IDD_BTNXXDLG_TITLE3", First)                                            \
    X(kButtonDialogTitle4, L"IDD_BTNXXDLG_TITLE4", First)                                            \
    X(kButtonDialogTitle5, L"IDD_BTNXXDLG_TITLE5", First)                                            \
    X(kButtonDialogHeadingStart, L"IDS_BTNXXDLG_EX1_1", First)                                       \
    X(kButtonDialogHeadingEnd, L"IDS_BTNXXDLG_EX1_2", First)                                         \
    X(kButtonDialogExplanationLabel, L"IDS_BTNXXDLG_EX2", First)                                     \
    X(kButtonDialogKeyboardMode, L"IDC_BTNXXDLG_RADIO1", First)                                      \
    X(kButtonDialogApplicationMode, L"IDC_BTNXXDLG_RADIO2", First)                                   \
    X(kButtonDialogKeyboardEventLabel, L"IDS_BTNXXDLG_KBEVENT_LABEL", Mnemonics)                     \
    X(kButtonDialogProgramsLabel, L"IDS_BTNXXDLG_PROGRAMS_LABEL", Mnemonics)                         \
    X(kButtonDialogAdvanced, L"IDB_BTNXXDLG_ADVANCED_SETTING", First)                                \
    X(kButtonDialogCmdLineLabel, L"IDS_BTNXXDLG_CMDLINE", First)                                     \
    X(kButtonDialogCmdLinePrompt, L"IDC_BTNXXDLG_EDIT_CMDLINE", First)                               \
    X(kViewStyleToIcon, L"IDB_BTNXXDLG_CHG_LISTVIEWSTYLE_ICON", First)                               \
    X(kViewStyleToReport, L"IDB_BTNXXDLG_CHG_LISTVIEWSTYLE_REPORT", First)                           \
    X(kViewStyleToTree, L"IDB_BTNXXDLG_CHG_TREEVIEWSTYLE", First)                                    \
    X(kListViewColumnName, L"IDS_LISTVIEW_COLUMN_NAME", First)                                       \
    X(kButtonDialogOtherKeys, L"IDS_BTNXXDLG_OTHER_KEYS", KeyCombinations)                           \
    X(kKeysCtrl, L"IDC_BTNXXDLG_KEYS_CTRL", KeyCombinations)                                         \
    X(kKeysShift, L"IDC_BTNXXDLG_KEYS_SHIFT", KeyCombinations)                                       \
    X(kKeysAlt, L"IDC_BTNXXDLG_KEYS_ALT", KeyCombinations)                                           \
    X(kKeysWin, L"IDC_BTNXXDLG_KEYS_WIN", KeyCombinations)                                           \
    X(kKeysKeyLabel, L"IDS_BTNXXDLG_KEYS_KEY", KeyCombinations)                                      \
    X(kKeysNoKey, L"IDS_BTNXXDLG_KEYS_NO_KEY", KeyCombinations)                                      \
    X(kKeysPressLabel, L"IDS_BTNXXDLG_KEYS_PRESS", KeyCombinations)                                  \
    X(kKeysShownLabel, L"IDS_BTNXXDLG_KEYS_SHOWN", KeyCombinations)                                  \
    X(kMsgKeysIncomplete, L"MSG_KEYS_INCOMPLETE", KeyCombinations)                                   \
    /* advanced settings dialog */                                                                   \
    X(kAdvancedDialogCaption, L"IDD_BTNXXDLG_AS", First)                                             \
    X(kAdvancedCmdLineLabel, L"IDS_ASDLG_CMDLINE", First)                                            \
    X(kAdvancedCurrentDirLabel, L"IDS_ASDLG_CURRENT_DIR", First)                                     \
    X(kAdvancedBrowse, L"IDB_ASDLG_BROWSE", WorkingFolderAndLogonStart)                              \
    X(kAdvancedBrowseTitle, L"IDS_ASDLG_BROWSE_TITLE", WorkingFolderAndLogonStart)                   \
    X(kMsgNoFolder, L"MSG_NO_FOLDER", WorkingFolderAndLogonStart)                                    \
    /* the programs' own settings: the main dialog's choice of program, the add program dialog */    \
    X(kProgramsLabel, L"IDS_PROGRAMS_LABEL", ProgramButtons)                                         \
    X(kAllPrograms, L"IDS_ALL_PROGRAMS", ProgramButtons)                                             \
    X(kAddProgramButton, L"IDB_ADD_PROGRAM", ProgramButtons)                                         \
    X(kRemoveProgramButton, L"IDB_REMOVE_PROGRAM", ProgramButtons)                                   \
    X(kOwnSetting, L"IDC_OWN_SETTING", ProgramButtons)                                               \
    X(kAsForAllPrograms, L"IDS_AS_FOR_ALL_PROGRAMS", ProgramButtons)                                 \
    X(kMsgRemoveProgram, L"MSG_REMOVE_PROGRAM", ProgramButtons)                                      \
    X(kMsgProgramLimit, L"MSG_PROGRAM_LIMIT", ProgramButtons)                                        \
    X(kAddProgramCaption, L"IDD_ADD_PROGRAM", ProgramButtons)                                        \
    X(kAddProgramListLabel, L"IDS_ADD_PROGRAM_LIST_LABEL", ProgramButtons)                           \
    X(kAddProgramNameColumn, L"IDS_ADD_PROGRAM_NAME_COLUMN", ProgramButtons)                         \
    X(kAddProgramTitleColumn, L"IDS_ADD_PROGRAM_TITLE_COLUMN", ProgramButtons)                       \
    X(kAddProgramBrowse, L"IDB_ADD_PROGRAM_BROWSE", ProgramButtons)                                  \
    X(kAddProgramBrowseTitle, L"IDS_ADD_PROGRAM_BROWSE_TITLE", ProgramButtons)                       \
    X(kAddProgramFilter, L"IDS_ADD_PROGRAM_FILTER", ProgramButtons)                                  \
    /* held and double gestures: the assignment dialog's choice, the main dialog's rows */            \
    X(kGestureChoiceLabel, L"IDS_GESTURE_CHOICE_LABEL", Gestures)                                    \
    X(kGesturePress, L"IDS_GESTURE_PRESS", Gestures)                                                 \
    X(kGestureLong, L"IDS_GESTURE_LONG", Gestures)                                                   \
    X(kGestureDouble, L"IDS_GESTURE_DOUBLE", Gestures)                                               \
    X(kGestureSet, L"IDS_GESTURE_SET", Gestures)                                                     \
    /* a held and a double gesture named before its action: the main rows and the import's question */ \
    X(kGestureRowLong, L"IDS_GESTURE_ROW_LONG", Gestures)                                            \
    X(kGestureRowDouble, L"IDS_GESTURE_ROW_DOUBLE", Gestures)                                        \
    X(kGestureNoAction, L"IDS_GESTURE_NO_ACTION", Gestures)                                          \
    /* the timing of held and double gestures: the main dialog's Timing... button, the timing dialog */ \
    X(kTimingOpenButton, L"IDS_TIMING_OPEN", Gestures)                                               \
    X(kTimingCaption, L"IDD_TIMING", Gestures)                                                       \
    X(kTimingExplanation, L"IDS_TIMING_EXPLANATION", Gestures)                                       \
    X(kTimingLongLabel, L"IDS_TIMING_LONG", Gestures)                                                \
    X(kTimingDoubleLabel, L"IDS_TIMING_DOUBLE", Gestures)                                            \
    X(kTimingUnit, L"IDS_TIMING_MS", Gestures)                                                       \
    X(kTimingDefault, L"IDS_TIMING_DEFAULT", Gestures)                                               \
    X(kTimingTryLabel, L"IDS_TIMING_TRY_LABEL", Gestures)                                            \
    X(kTimingTryPrompt, L"IDS_TIMING_TRY_PROMPT", Gestures)                                          \
    X(kTimingNoAgent, L"IDS_TIMING_NO_AGENT", Gestures)                                              \
    X(kTimingSeenButton, L"IDS_TIMING_SEEN_BUTTON", Gestures)                                        \
    X(kTimingSeenPress, L"IDS_TIMING_SEEN_PRESS", Gestures)                                          \
    X(kTimingSeenLong, L"IDS_TIMING_SEEN_LONG", Gestures)                                            \
    X(kTimingSeenDouble, L"IDS_TIMING_SEEN_DOUBLE", Gestures)                                        \
    X(kTimingHint, L"IDS_TIMING_HINT", Gestures)                                                     \
    X(kTimingRange, L"IDS_TIMING_RANGE", Gestures)                                                   \
    /* a program that already runs: the assignment dialog's choice, its entries in the stored order */  \
    X(kIfRunningLabel, L"IDS_IFRUNNING_LABEL", RunningPrograms)                                      \
    X(kIfRunningStartAgain, L"IDS_IFRUNNING_START_AGAIN", RunningPrograms)                           \
    X(kIfRunningShow, L"IDS_IFRUNNING_SHOW", RunningPrograms)                                        \
    X(kIfRunningShowOrMinimise, L"IDS_IFRUNNING_SHOW_OR_MINIMISE", RunningPrograms)                  \
    /* brightness on every screen: the main dialog's Brightness... button, the brightness dialog */  \
    X(kBrightnessOpenButton, L"IDS_BRIGHTNESS_OPEN", Brightness)                                     \
    X(kBrightnessCaption, L"IDD_BRIGHTNESS", Brightness)                                             \
    X(kBrightnessExplanation, L"IDS_BRIGHTNESS_EXPLANATION", Brightness)                             \
    X(kBrightnessScreensLabel, L"IDS_BRIGHTNESS_SCREENS", Brightness)                                \
    X(kBrightnessPanel, L"IDS_BRIGHTNESS_PANEL", Brightness)                                         \
    X(kBrightnessMonitors, L"IDS_BRIGHTNESS_MONITORS", Brightness)                                   \
    X(kBrightnessPointer, L"IDS_BRIGHTNESS_POINTER", Brightness)                                     \
    X(kBrightnessStepLabel, L"IDS_BRIGHTNESS_STEP", Brightness)                                      \
    X(kBrightnessPercent, L"IDS_BRIGHTNESS_PERCENT", Brightness)                                     \
    X(kBrightnessShowLevel, L"IDS_BRIGHTNESS_SHOW", Brightness)                                      \
    X(kBrightnessHint, L"IDS_BRIGHTNESS_HINT", Brightness)                                           \
    X(kBrightnessRange, L"IDS_BRIGHTNESS_RANGE", Brightness)                                         \
    /* flags and numbers */                                                                          \
    X(kSoundModeSet, L"SoundModeSet", First)                                                         \
    X(kSecondDisplayFlag, L"SECOND_DISP_FLAG", First)                                                \
    X(kTimeUntilSecondMessage, L"TimeUntilSecondMessage", First)                                     \
    X(kTimeUntilThirdMessage, L"TimeUntilThirdMessage", First)                                       \
    X(kNoaFlag, L"NOA_FLAG", First)

// Keys of the per-button sections "IDB_BUTTON1" to "IDB_BUTTON5".
#define SUITE_BUTTON_DEFAULT_KEYS(X)          \
    X(kEnableButton, L"EnableButton")         \
    X(kEnableAction, L"EnableAction")         \
    X(kProgram, L"Program")                   \
    X(kCmdLine, L"CmdLine")                   \
    X(kCurrentDir, L"CurrentDir")             \
    X(kScanCode, L"ScanCode")                 \
    X(kExplanation, L"Explanation")

#define SUITE_DEFINE_INTERFACE_KEY(name, key, format) inline constexpr wchar_t name[] = key;
#define SUITE_DEFINE_TEXT_KEY(name, key) inline constexpr wchar_t name[] = key;
SUITE_INTERFACE_TEXT_KEYS(SUITE_DEFINE_INTERFACE_KEY)
SUITE_BUTTON_DEFAULT_KEYS(SUITE_DEFINE_TEXT_KEY)
#undef SUITE_DEFINE_TEXT_KEY
#undef SUITE_DEFINE_INTERFACE_KEY

#define SUITE_LIST_INTERFACE_KEY(name, key, format) key,
#define SUITE_LIST_TEXT_KEY(name, key) key,
inline constexpr const wchar_t* kInterfaceKeys[] = {SUITE_INTERFACE_TEXT_KEYS(SUITE_LIST_INTERFACE_KEY)};
inline constexpr const wchar_t* kButtonDefaultKeys[] = {SUITE_BUTTON_DEFAULT_KEYS(SUITE_LIST_TEXT_KEY)};
#undef SUITE_LIST_TEXT_KEY
#undef SUITE_LIST_INTERFACE_KEY

// Each key of kInterfaceKeys, in the same order, with the format that brought it.
struct InterfaceKey {
    const wchar_t* key;
    Format format;
};
#define SUITE_LIST_INTERFACE_KEY_FORMAT(name, key, format) {key, Format::format},
inline constexpr InterfaceKey kInterfaceKeyFormats[] = {SUITE_INTERFACE_TEXT_KEYS(SUITE_LIST_INTERFACE_KEY_FORMAT)};
#undef SUITE_LIST_INTERFACE_KEY_FORMAT

// A key whose control showed the text of another key of the same file before the key's format: a file
// without it has that text in its own language, which serves before the default language's file.
struct StandInText {
    const wchar_t* key;
    const wchar_t* standIn;
};
inline constexpr StandInText kStandInTexts[] = {
    {kAssignButton1, kButton1Caption}, {kAssignButton2, kButton2Caption}, {kAssignButton3, kButton3Caption},
    {kAssignButton4, kButton4Caption}, {kAssignButton5, kButton5Caption},
};

// The keyboard-event list: entries numbered from 0, at most kKeyboardEventLimit of them, ending at the
// first index without a name. Each key is one of these names with the entry's index (IndexedKey).
inline constexpr wchar_t kKeyboardEventName[] = L"MY_KBEVENT_STR";
inline constexpr wchar_t kKeyboardEventExplanation[] = L"MY_KBEVENT_EXP";
inline constexpr wchar_t kKeyboardEventValue[] = L"MY_KBEVENT_VALUE";
// An entry may name a key combination (KeyCombination.h) in place of a value; a file of a format before
// Format::KeyCombinations has no such entry.
inline constexpr wchar_t kKeyboardEventKeys[] = L"MY_KBEVENT_KEYS";
inline constexpr int kKeyboardEventLimit = 40;

// A key or section made of a name and a number: "IDB_BUTTON" and 3 give "IDB_BUTTON3", and -1 (no
// selection) gives "MY_KBEVENT_EXP-1", a key that no file defines. The number is written out here
// rather than by a printf-style function, so no key name is ever used as a format. A name longer than
// kNameChars is cut.
struct IndexedKey {
    static constexpr int kNameChars = 48;
    IndexedKey(const wchar_t* name, int number) {
        int length = 0;
        while (name && name[length] && length < kNameChars) {
            text[length] = name[length];
            ++length;
        }
        if (number < 0) {
            text[length++] = L'-';
        }
        unsigned magnitude = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
        wchar_t digits[10];
        int count = 0;
        do {
            digits[count++] = static_cast<wchar_t>(L'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        while (count > 0) {
            text[length++] = digits[--count];
        }
        text[length] = L'\0';
    }
    // The name, a sign, ten digits and the zero.
    wchar_t text[kNameChars + 12];
};

}  // namespace textkey
