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

// Keys of section "NVWSGUI" read as text or as integers. X(constant name, key)
#define SUITE_INTERFACE_TEXT_KEYS(X)                                                   \
    /* message boxes */                                                                \
    X(kMsgBoxTitle, L"IDC_MSGBOX_TITLE")                                               \
    X(kMsgLoadDefault, L"MSG_LOAD_DEFAULT")                                            \
    X(kMsgNoPathFileExists, L"MSG_NO_PATHFILEEXISTS")                                  \
    X(kMsgNoPathFileCannotBeSpecified, L"MSG_NO_PATHFILE_CANNOT_BE_SPECIFIED")         \
    X(kMsgTwoMoreFiles, L"MSG_TWO_MORE_FILES")                                         \
    X(kMsgSaveFailed, L"MSG_SAVE_FAILED")                                              \
    X(kMsgParametersTooLong, L"MSG_PARAMETERS_TOO_LONG")                               \
    X(kMsgIsStarted, L"MSG_IS_STARTED")                                                \
    X(kMsgUnsupport, L"MSG_UNSUPPORT")                                                 \
    X(kMsgNonInstallUtility, L"MSG_NON_INSTALL_NORVANE_SYSTEM_EX_UTY")                 \
    X(kMsgNonSupportUtility, L"MSG_NON_SUPPORT_NORVANE_SYSTEM_EX_UTY")                 \
    /* main dialog */                                                                  \
    X(kMainDialogCaption, L"IDD_DIALOG1")                                              \
    X(kMainExplanation1, L"IDC_STATIC_EXPLANATION1")                                   \
    X(kMainExplanation2, L"IDC_STATIC_EXPLANATION2")                                   \
    X(kMainExplanation3, L"IDC_STATIC_EXPLANATION3")                                   \
    X(kButton1Caption, L"IDB_BUTTON1")                                                 \
    X(kButton2Caption, L"IDB_BUTTON2")                                                 \
    X(kButton3Caption, L"IDB_BUTTON3")                                                 \
    X(kButton4Caption, L"IDB_BUTTON4")                                                 \
    X(kButton5Caption, L"IDB_BUTTON5")                                                 \
    /* the push buttons beside the picture, when the program shows them: texts of their own, so that \
       their mnemonics differ from those of the rows' check boxes, which keep the captions above */ \
    X(kAssignButton1, L"IDB_ASSIGN_BUTTON1")                                           \
    X(kAssignButton2, L"IDB_ASSIGN_BUTTON2")                                           \
    X(kAssignButton3, L"IDB_ASSIGN_BUTTON3")                                           \
    X(kAssignButton4, L"IDB_ASSIGN_BUTTON4")                                           \
    X(kAssignButton5, L"IDB_ASSIGN_BUTTON5")                                           \
    X(kSettingStatus, L"IDS_SETTING_STATUS")                                           \
    X(kSettingExplanation, L"IDS_SETTING_EXPLANATION")                                 \
    X(kSoundModeCheck, L"IDC_CHECK_SOUND_MODE_SET")                                    \
    X(kRestoreDefaults, L"IDB_DEFAULT")                                                \
    X(kOk, L"IDOK")                                                                    \
    X(kCancel, L"IDCANCEL")                                                            \
    X(kActionApplication, L"STATIC_APP")                                               \
    X(kActionKeyboardEvent, L"STATIC_KBEVENT")                                         \
    /* main dialog: the agent's status line, back up and restore */                    \
    X(kAgentRunning, L"IDS_AGENT_RUNNING")                                             \
    X(kAgentNotRunning, L"IDS_AGENT_NOT_RUNNING")                                      \
    X(kAgentDidNotStart, L"IDS_AGENT_DID_NOT_START")                                   \
    X(kAgentNoLibrary, L"IDS_AGENT_NO_LIBRARY")                                        \
    X(kAgentNoLogonStart, L"IDS_AGENT_NO_LOGON_START")                                 \
    X(kStartAgent, L"IDB_START_AGENT")                                                 \
    X(kRestoreLogonStart, L"IDB_RESTORE_LOGON_START")                                  \
    X(kMsgAgentStartFailed, L"MSG_AGENT_START_FAILED")                                 \
    X(kMsgAgentStartElevated, L"MSG_AGENT_START_ELEVATED")                             \
    X(kMsgLogonStartFailed, L"MSG_LOGON_START_FAILED")                                 \
    X(kExportButton, L"IDB_EXPORT")                                                    \
    X(kImportButton, L"IDB_IMPORT")                                                    \
    X(kExportTitle, L"IDS_EXPORT_TITLE")                                               \
    X(kImportTitle, L"IDS_IMPORT_TITLE")                                               \
    X(kMsgFileDialogFailed, L"MSG_FILE_DIALOG_FAILED")                                 \
    X(kMsgImportStarts, L"MSG_IMPORT_STARTS")                                          \
    X(kMsgImportStartsQuestion, L"MSG_IMPORT_STARTS_QUESTION")                         \
    X(kImportStartsFolder, L"IDS_IMPORT_STARTS_FOLDER")                                \
    X(kTransferFilter, L"IDS_TRANSFER_FILTER")                                         \
    X(kMsgTransferUsage, L"MSG_TRANSFER_USAGE")                                        \
    X(kMsgTransferFileNotFound, L"MSG_TRANSFER_FILE_NOT_FOUND")                        \
    X(kMsgTransferFileEmpty, L"MSG_TRANSFER_FILE_EMPTY")                               \
    X(kMsgTransferFileTooLarge, L"MSG_TRANSFER_FILE_TOO_LARGE")                        \
    X(kMsgTransferNotRegistryScript, L"MSG_TRANSFER_NOT_REGISTRY_SCRIPT")              \
    X(kMsgTransferMalformed, L"MSG_TRANSFER_MALFORMED")                                \
    X(kMsgTransferOtherKey, L"MSG_TRANSFER_OTHER_KEY")                                 \
    X(kMsgTransferUnknownValue, L"MSG_TRANSFER_UNKNOWN_VALUE")                         \
    X(kMsgTransferWrongType, L"MSG_TRANSFER_WRONG_TYPE")                               \
    X(kMsgTransferBadValue, L"MSG_TRANSFER_BAD_VALUE")                                 \
    X(kMsgTransferEmbeddedNul, L"MSG_TRANSFER_EMBEDDED_NUL")                           \
    X(kMsgTransferDuplicateValue, L"MSG_TRANSFER_DUPLICATE_VALUE")                     \
    X(kMsgTransferNoSettings, L"MSG_TRANSFER_NO_SETTINGS")                             \
    X(kMsgTransferReadFailed, L"MSG_TRANSFER_READ_FAILED")                             \
    X(kMsgTransferWriteFileFailed, L"MSG_TRANSFER_WRITE_FILE_FAILED")                  \
    X(kMsgTransferRegistryWriteFailed, L"MSG_TRANSFER_REGISTRY_WRITE_FAILED")          \
    X(kMsgTransferRestoreFailed, L"MSG_TRANSFER_RESTORE_FAILED")                       \
    X(kMsgTransferSettingsOpen, L"MSG_TRANSFER_SETTINGS_OPEN")                         \
    X(kMsgTransferBadKeyCombination, L"MSG_TRANSFER_BAD_KEY_COMBINATION")              \
    X(kMsgTransferTooManyPrograms, L"MSG_TRANSFER_TOO_MANY_PROGRAMS")                  \
    X(kMsgTransferTooManyStoredPrograms, L"MSG_TRANSFER_TOO_MANY_STORED_PROGRAMS")     \
    /* button assignment dialog */                                                     \
    X(kButtonDialogTitle1, L"IDD_BTNXXDLG_TITLE1")                                     \
    X(kButtonDialogTitle2, L"IDD_BTNXXDLG_TITLE2")                                     \
    X(kButtonDialogTitle3, L"IDD_BTNXXDLG_TITLE3")                                     \
    X(kButtonDialogTitle4, L"IDD_BTNXXDLG_TITLE4")                                     \
    X(kButtonDialogTitle5, L"IDD_BTNXXDLG_TITLE5")                                     \
    X(kButtonDialogHeadingStart, L"IDS_BTNXXDLG_EX1_1")                                \
    X(kButtonDialogHeadingEnd, L"IDS_BTNXXDLG_EX1_2")                                  \
    X(kButtonDialogExplanationLabel, L"IDS_BTNXXDLG_EX2")                              \
    X(kButtonDialogKeyboardMode, L"IDC_BTNXXDLG_RADIO1")                               \
    X(kButtonDialogApplicationMode, L"IDC_BTNXXDLG_RADIO2")                            \
    X(kButtonDialogKeyboardEventLabel, L"IDS_BTNXXDLG_KBEVENT_LABEL")                  \
    X(kButtonDialogProgramsLabel, L"IDS_BTNXXDLG_PROGRAMS_LABEL")                      \
    X(kButtonDialogAdvanced, L"IDB_BTNXXDLG_ADVANCED_SETTING")                         \
    X(kButtonDialogCmdLineLabel, L"IDS_BTNXXDLG_CMDLINE")                              \
    X(kButtonDialogCmdLinePrompt, L"IDC_BTNXXDLG_EDIT_CMDLINE")                        \
    X(kViewStyleToIcon, L"IDB_BTNXXDLG_CHG_LISTVIEWSTYLE_ICON")                        \
    X(kViewStyleToReport, L"IDB_BTNXXDLG_CHG_LISTVIEWSTYLE_REPORT")                    \
    X(kViewStyleToTree, L"IDB_BTNXXDLG_CHG_TREEVIEWSTYLE")                             \
    X(kListViewColumnName, L"IDS_LISTVIEW_COLUMN_NAME")                                \
    X(kButtonDialogOtherKeys, L"IDS_BTNXXDLG_OTHER_KEYS")                              \
    X(kKeysCtrl, L"IDC_BTNXXDLG_KEYS_CTRL")                                            \
    X(kKeysShift, L"IDC_BTNXXDLG_KEYS_SHIFT")                                          \
    X(kKeysAlt, L"IDC_BTNXXDLG_KEYS_ALT")                                              \
    X(kKeysWin, L"IDC_BTNXXDLG_KEYS_WIN")                             \
    X(kKeysKeyLabel, L"IDS_BTNXXDLG_KEYS_KEY")                                         \
    X(kKeysNoKey, L"IDS_BTNXXDLG_KEYS_NO_KEY")                                         \
    X(kKeysPressLabel, L"IDS_BTNXXDLG_KEYS_PRESS")                                     \
    X(kKeysShownLabel, L"IDS_BTNXXDLG_KEYS_SHOWN")                                     \
    X(kMsgKeysIncomplete, L"MSG_KEYS_INCOMPLETE")                                      \
    /* advanced settings dialog */                                                     \
    X(kAdvancedDialogCaption, L"IDD_BTNXXDLG_AS")                                      \
    X(kAdvancedCmdLineLabel, L"IDS_ASDLG_CMDLINE")                                     \
    X(kAdvancedCurrentDirLabel, L"IDS_ASDLG_CURRENT_DIR")                              \
    X(kAdvancedBrowse, L"IDB_ASDLG_BROWSE")                                            \
    X(kAdvancedBrowseTitle, L"IDS_ASDLG_BROWSE_TITLE")                                 \
    X(kMsgNoFolder, L"MSG_NO_FOLDER")                                                  \
    /* the programs' own settings: the main dialog's choice of program, the add program dialog */ \
    X(kProgramsLabel, L"IDS_PROGRAMS_LABEL")                                           \
    X(kAllPrograms, L"IDS_ALL_PROGRAMS")                                               \
    X(kAddProgramButton, L"IDB_ADD_PROGRAM")                                           \
    X(kRemoveProgramButton, L"IDB_REMOVE_PROGRAM")                                     \
    X(kOwnSetting, L"IDC_OWN_SETTING")                                                 \
    X(kAsForAllPrograms, L"IDS_AS_FOR_ALL_PROGRAMS")                                   \
    X(kMsgRemoveProgram, L"MSG_REMOVE_PROGRAM")                                        \
    X(kMsgProgramLimit, L"MSG_PROGRAM_LIMIT")                                          \
    X(kAddProgramCaption, L"IDD_ADD_PROGRAM")                                          \
    X(kAddProgramListLabel, L"IDS_ADD_PROGRAM_LIST_LABEL")                             \
    X(kAddProgramNameColumn, L"IDS_ADD_PROGRAM_NAME_COLUMN")                           \
    X(kAddProgramTitleColumn, L"IDS_ADD_PROGRAM_TITLE_COLUMN")                         \
    X(kAddProgramBrowse, L"IDB_ADD_PROGRAM_BROWSE")                                    \
    X(kAddProgramBrowseTitle, L"IDS_ADD_PROGRAM_BROWSE_TITLE")                         \
    X(kAddProgramFilter, L"IDS_ADD_PROGRAM_FILTER")                                    \
    /* flags and numbers */                                                            \
    X(kSoundModeSet, L"SoundModeSet")                                                  \
    X(kSecondDisplayFlag, L"SECOND_DISP_FLAG")                                         \
    X(kTimeUntilSecondMessage, L"TimeUntilSecondMessage")                              \
    X(kTimeUntilThirdMessage, L"TimeUntilThirdMessage")                                \
    X(kNoaFlag, L"NOA_FLAG")

// Keys of the per-button sections "IDB_BUTTON1" to "IDB_BUTTON5".
#define SUITE_BUTTON_DEFAULT_KEYS(X)          \
    X(kEnableButton, L"EnableButton")         \
    X(kEnableAction, L"EnableAction")         \
    X(kProgram, L"Program")                   \
    X(kCmdLine, L"CmdLine")                   \
    X(kCurrentDir, L"CurrentDir")             \
    X(kScanCode, L"ScanCode")                 \
    X(kExplanation, L"Explanation")

#define SUITE_DEFINE_TEXT_KEY(name, key) inline constexpr wchar_t name[] = key;
SUITE_INTERFACE_TEXT_KEYS(SUITE_DEFINE_TEXT_KEY)
SUITE_BUTTON_DEFAULT_KEYS(SUITE_DEFINE_TEXT_KEY)
#undef SUITE_DEFINE_TEXT_KEY

#define SUITE_LIST_TEXT_KEY(name, key) key,
inline constexpr const wchar_t* kInterfaceKeys[] = {SUITE_INTERFACE_TEXT_KEYS(SUITE_LIST_TEXT_KEY)};
inline constexpr const wchar_t* kButtonDefaultKeys[] = {SUITE_BUTTON_DEFAULT_KEYS(SUITE_LIST_TEXT_KEY)};
#undef SUITE_LIST_TEXT_KEY

// Keys of section "NVWSGUI" that language files written before them do not have. Where the chosen
// file lacks one (or leaves it empty), its text comes from `sameFile` in that file when given (the text
// that served the same control before), else from the default language's file (CTextMgr's fallback).
struct LaterKey {
    const wchar_t* key;
    const wchar_t* sameFile;
};
inline constexpr LaterKey kLaterKeys[] = {
    {kMsgSaveFailed, nullptr},
    {kAssignButton1, kButton1Caption},
    {kAssignButton2, kButton2Caption},
    {kAssignButton3, kButton3Caption},
    {kAssignButton4, kButton4Caption},
    {kAssignButton5, kButton5Caption},
    {kAgentRunning, nullptr},
    {kAgentNotRunning, nullptr},
    {kAgentNoLibrary, nullptr},
    {kStartAgent, nullptr},
    {kMsgAgentStartFailed, nullptr},
    {kMsgAgentStartElevated, nullptr},
    {kExportButton, nullptr},
    {kImportButton, nullptr},
    {kExportTitle, nullptr},
    {kImportTitle, nullptr},
    {kTransferFilter, nullptr},
    {kMsgFileDialogFailed, nullptr},
    {kMsgImportStarts, nullptr},
    {kMsgImportStartsQuestion, nullptr},
    {kMsgTransferUsage, nullptr},
    {kMsgTransferFileNotFound, nullptr},
    {kMsgTransferFileEmpty, nullptr},
    {kMsgTransferFileTooLarge, nullptr},
    {kMsgTransferNotRegistryScript, nullptr},
    {kMsgTransferMalformed, nullptr},
    {kMsgTransferOtherKey, nullptr},
    {kMsgTransferUnknownValue, nullptr},
    {kMsgTransferWrongType, nullptr},
    {kMsgTransferBadValue, nullptr},
    {kMsgTransferEmbeddedNul, nullptr},
    {kMsgTransferDuplicateValue, nullptr},
    {kMsgTransferNoSettings, nullptr},
    {kMsgTransferReadFailed, nullptr},
    {kMsgTransferWriteFileFailed, nullptr},
    {kMsgTransferRegistryWriteFailed, nullptr},
    {kMsgTransferRestoreFailed, nullptr},
    {kMsgTransferSettingsOpen, nullptr},
    {kMsgTransferBadKeyCombination, nullptr},
    {kMsgTransferTooManyPrograms, nullptr},
    {kMsgTransferTooManyStoredPrograms, nullptr},
    {kButtonDialogKeyboardEventLabel, nullptr},
    {kButtonDialogProgramsLabel, nullptr},
    {kButtonDialogOtherKeys, nullptr},
    {kKeysCtrl, nullptr},
    {kKeysShift, nullptr},
    {kKeysAlt, nullptr},
    {kKeysWin, nullptr},
    {kKeysKeyLabel, nullptr},
    {kKeysNoKey, nullptr},
    {kKeysPressLabel, nullptr},
    {kKeysShownLabel, nullptr},
    {kMsgKeysIncomplete, nullptr},
    {kMsgParametersTooLong, nullptr},
    {kAgentNoLogonStart, nullptr},
    {kRestoreLogonStart, nullptr},
    {kMsgLogonStartFailed, nullptr},
    {kAdvancedBrowse, nullptr},
    {kAdvancedBrowseTitle, nullptr},
    {kMsgNoFolder, nullptr},
    {kProgramsLabel, nullptr},
    {kAllPrograms, nullptr},
    {kAddProgramButton, nullptr},
    {kRemoveProgramButton, nullptr},
    {kOwnSetting, nullptr},
    {kAsForAllPrograms, nullptr},
    {kMsgRemoveProgram, nullptr},
    {kMsgProgramLimit, nullptr},
    {kAddProgramCaption, nullptr},
    {kAddProgramListLabel, nullptr},
    {kAddProgramNameColumn, nullptr},
    {kAddProgramTitleColumn, nullptr},
    {kAddProgramBrowse, nullptr},
    {kAddProgramBrowseTitle, nullptr},
    {kAddProgramFilter, nullptr},
    {kImportStartsFolder, nullptr},
    {kAgentDidNotStart, nullptr},
};

// The keyboard-event list: entries numbered from 0, at most kKeyboardEventLimit of them, ending at the
// first index without a name. Each key is one of these names with the entry's index (IndexedKey).
inline constexpr wchar_t kKeyboardEventName[] = L"MY_KBEVENT_STR";
inline constexpr wchar_t kKeyboardEventExplanation[] = L"MY_KBEVENT_EXP";
inline constexpr wchar_t kKeyboardEventValue[] = L"MY_KBEVENT_VALUE";
// An entry may name a key combination (KeyCombination.h) in place of a value; files written before
// combinations have no such entry.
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
