#pragma once

// Resource and control ids of the settings program. The numbers are part of its published resources
// (other tools find the dialogs and controls by them), so they never change.

// Resources
#define IDI_SUITE_ICON 107
#define IDD_DIALOG1 129
#define IDD_ASSIGNMENT 130
#define IDB_DEVICE_PICTURE 131
#define IDD_ADVANCED 132
// The device picture four times as large (772 by 360), which display scales above 100 % reduce.
#define IDB_DEVICE_PICTURE_LARGE 133
#define IDD_ADD_PROGRAM 134
// The timing dialog of the held and double gestures, opened by the main dialog's Timing... button.
#define IDD_TIMING 2650
// The brightness dialog (which screens the brightness buttons change), opened by the main dialog's
// Brightness... button.
#define IDD_BRIGHTNESS 2680

// Main dialog (IDD_DIALOG1)
#define IDC_DEVICE_PICTURE 999
#define IDC_STATIC_EXPLANATION1 1000
#define IDC_STATIC_EXPLANATION2 1001
#define IDC_STATIC_EXPLANATION3 1002
#define IDC_BUTTON1 1003
#define IDC_BUTTON2 1004
#define IDC_BUTTON3 1005
#define IDC_BUTTON4 1006
#define IDC_BUTTON5 1007
#define IDC_SETTING_STATUS 1008
#define IDC_ITEM1_ACTION 1014
#define IDC_ITEM2_ACTION 1015
#define IDC_ITEM3_ACTION 1016
#define IDC_ITEM4_ACTION 1017
#define IDC_ITEM5_ACTION 1018
#define IDC_CHECK1 1019
#define IDC_CHECK2 1020
#define IDC_CHECK3 1021
#define IDC_CHECK4 1022
#define IDC_CHECK5 1023
#define IDC_DEFAULT 1024
#define IDC_ITEM1_EXPLANATION 1025
#define IDC_ITEM2_EXPLANATION 1026
#define IDC_ITEM3_EXPLANATION 1027
#define IDC_ITEM4_EXPLANATION 1028
#define IDC_ITEM5_EXPLANATION 1029
#define IDC_CHECK_SOUND_MODE_SET 1039
// The one control without an id of its own.
#define IDC_SETTING_EXPLANATION (-1)
// Created at run time below the template's controls (CMainDialog given its AgentFiles): the agent's status
// line and its start button, the settings' export and import. Ids outside the template's table.
#define IDC_AGENT_STATUS 1040
#define IDC_START_AGENT 1041
#define IDC_EXPORT 1042
#define IDC_IMPORT 1043
#define IDC_RESTORE_LOGON_START 1046
// Also made at run time: above the picture, the program whose buttons the dialog shows ("Buttons for:"),
// with its add and remove buttons; below each row, whether the button has its own setting there.
#define IDC_PROGRAMS_LABEL 1060
#define IDC_PROGRAMS 1061
#define IDC_ADD_PROGRAM 1062
#define IDC_REMOVE_PROGRAM 1063
#define IDC_OWN1 1064
#define IDC_OWN2 1065
#define IDC_OWN3 1066
#define IDC_OWN4 1067
#define IDC_OWN5 1068
// Also made at run time, on the sound box's line: the button that opens the timing dialog.
#define IDC_TIMING 2670
// Also made at run time, on the sound box's line left of Timing...: the button that opens the brightness
// dialog.
#define IDC_BRIGHTNESS 2695

// Add program dialog (IDD_ADD_PROGRAM)
#define IDC_ADD_PROGRAM_LIST_LABEL 1070
#define IDC_ADD_PROGRAM_LIST 1071
#define IDC_ADD_PROGRAM_BROWSE 1072

// Timing dialog (IDD_TIMING)
#define IDC_TIMING_EXPLANATION 2651
#define IDC_TIMING_LONG_LABEL 2652
#define IDC_TIMING_LONG 2653
#define IDC_TIMING_LONG_UNIT 2654
#define IDC_TIMING_DOUBLE_LABEL 2655
#define IDC_TIMING_DOUBLE 2656
#define IDC_TIMING_DOUBLE_UNIT 2657
#define IDC_TIMING_DEFAULT 2658
#define IDC_TIMING_TRY_LABEL 2659
#define IDC_TIMING_TRY 2660
#define IDC_TIMING_HINT 2661

// Brightness dialog (IDD_BRIGHTNESS)
#define IDC_BRIGHTNESS_EXPLANATION 2681
#define IDC_BRIGHTNESS_SCREENS_LABEL 2682
#define IDC_BRIGHTNESS_PANEL 2683
#define IDC_BRIGHTNESS_MONITORS 2684
#define IDC_BRIGHTNESS_POINTER 2685
#define IDC_BRIGHTNESS_STEP_LABEL 2686
#define IDC_BRIGHTNESS_STEP 2687
#define IDC_BRIGHTNESS_STEP_UPDOWN 2688
#define IDC_BRIGHTNESS_STEP_UNIT 2689
#define IDC_BRIGHTNESS_SHOW_LEVEL 2690
#define IDC_BRIGHTNESS_HINT 2691

// Assignment dialog (IDD_ASSIGNMENT)
#define IDC_ASSIGNMENT_HEADING 1028
#define IDC_ASSIGNMENT_EXPLANATION_LABEL 1029
#define IDC_ASSIGNMENT_EXPLANATION 1025
#define IDC_ASSIGNMENT_RADIO_KBEVENT 1026
#define IDC_ASSIGNMENT_RADIO_APP 1027
#define IDC_ASSIGNMENT_KBEVENT_LIST 1030
#define IDC_ASSIGNMENT_CHG_VIEWSTYLE 1032
#define IDC_ASSIGNMENT_CMDLINE_LABEL 1035
#define IDC_ASSIGNMENT_CMDLINE 1033
#define IDC_ASSIGNMENT_ADVANCED 1034
// Created at run time by the program (CAssignmentDialog with its labels), outside the template's table: the
// labels that name the keyboard-event list and the entry views for the keyboard and screen readers.
#define IDC_ASSIGNMENT_KBEVENT_LABEL 1044
#define IDC_ASSIGNMENT_ENTRIES_LABEL 1045
// The key combination's controls, created at run time in the place of the entry views.
#define IDC_KEYS_CTRL 1047
#define IDC_KEYS_SHIFT 1048
#define IDC_KEYS_ALT 1049
#define IDC_KEYS_WIN 1050
#define IDC_KEYS_KEY_LABEL 1051
#define IDC_KEYS_KEY_LIST 1052
#define IDC_KEYS_PRESS_LABEL 1053
#define IDC_KEYS_PRESS 1054
#define IDC_KEYS_SHOWN_LABEL 1055
#define IDC_KEYS_SHOWN 1056
// The entry views, created at run time: the list (icons or report) and the Start Menu tree.
#define IDC_ENTRY_LIST 100
#define IDC_ENTRY_TREE 101

// Advanced settings dialog (IDD_ADVANCED)
#define IDC_ADVANCED_CMDLINE_LABEL 1037
#define IDC_ADVANCED_CMDLINE 1035
#define IDC_ADVANCED_CURRENT_DIR 1038
// The folder picker's button, made at run time.
#define IDC_ADVANCED_BROWSE 1036
// Its label of the current directory has no id of its own.
#define IDC_ADVANCED_CURRENT_DIR_LABEL (-1)

// Held and double gestures (2600-2649). The assignment dialog's choice of the gesture it edits, with its
// label, and the check box that sets a held or double gesture, made at run time above the template's
// controls; below each row of the main dialog, the other gestures set for the button.
#define IDC_GESTURE_LABEL 2600
#define IDC_GESTURE_CHOICE 2601
#define IDC_GESTURE_SET 2602
#define IDC_GESTURES1 2610
#define IDC_GESTURES2 2611
#define IDC_GESTURES3 2612
#define IDC_GESTURES4 2613
#define IDC_GESTURES5 2614

// What a program action does when its program already runs (2700-2709): the assignment dialog's label and
// drop-down list, made at run time in a row of their own below the command line.
#define IDC_IFRUNNING_LABEL 2700
#define IDC_IFRUNNING_CHOICE 2701
