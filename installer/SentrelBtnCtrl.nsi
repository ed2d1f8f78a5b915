; The suite's installer: one folder per user, no elevation.
;
; Built by cmake/Release.cmake, which stages the build's program folder (cmake --install) and passes:
;   SUITE_VERSION       e.g. 1.0.0          SUITE_VERSION_FULL   e.g. 1.0.0.0
;   SUITE_STAGE         the staged program folder
;   SUITE_FILES         the generated list of its files (cmake/StageRelease.cmake)
;   SUITE_LANGUAGES     the generated list of installer/lang/*.nsh, English first
;   SUITE_ICON          the suite's icon          SUITE_OUTFILE   the installer to write
;
; Switches: /S (silent), /D=FOLDER (last, unquoted, blanks allowed). The uninstaller takes /S and
; /RemoveSettings (also remove the user's button settings, which it keeps otherwise).

Unicode true
; Only 64-bit Windows runs the suite; the 64-bit stub also runs where 32-bit programs do not.
Target amd64-unicode
; The suite runs "asInvoker" and keeps everything under HKCU: a per-user install needs no elevation.
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!define PRODUCT "SentrelBtnCtrl"
!define PUBLISHER "Norvane"
!define AGENT "SentrelBtnCtrlHideWindow.exe"
!define SETTINGS_PROGRAM "SentrelBtnCtrlGuiDlg.exe"
!define UNINSTALLER "Uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "SentrelBtnCtrlHideWindow"
; The product's key; the button settings live below it ("Component\ShortcutButton\Settings").
!define PRODUCT_KEY "Software\Norvane\SentrelBtnCtrl"
!define VENDOR_KEY "Software\Norvane"
; How long the stopped agent may take to end before its file can be replaced: tries of 100 ms.
!define AGENT_END_TRIES 150

Name "$(ProductName)"
OutFile "${SUITE_OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; An update goes where the suite already is, unless /D= says otherwise.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${SUITE_VERSION}"
ShowInstDetails show
ShowUninstDetails show

!include "${SUITE_FILES}"

; ---------------------------------------------------------------------------------------------------
; Pages and languages

!define MUI_ICON "${SUITE_ICON}"
!define MUI_UNICON "${SUITE_ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${SETTINGS_PROGRAM}"
!define MUI_FINISHPAGE_RUN_TEXT "$(RunSettingsProgram)"
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; One file per language (installer/lang): MUI_LANGUAGE and our own texts. The first is the fallback
; for a system language that none of them matches.
!include "${SUITE_LANGUAGES}"

VIProductVersion "${SUITE_VERSION_FULL}"
VIFileVersion "${SUITE_VERSION_FULL}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${SUITE_VERSION_FULL}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${SUITE_VERSION_FULL}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (C) ${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "OriginalFilename" "${PRODUCT}-${SUITE_VERSION}-setup.exe"

; ---------------------------------------------------------------------------------------------------
; Shared by the installer and the uninstaller

; Waits until the file named by $R0 can be opened for writing (or does not exist), trying $R4 times
; every 100 ms: a program that is ending still holds its file, and File over a held file fails silently
; and keeps the old one. $R1 = 1 when it can be replaced, 0 when it stayed held.
!macro DEFINE_WAIT_REPLACEABLE PREFIX
Function ${PREFIX}WaitReplaceable
    Push $R2
    Push $R3
    StrCpy $R1 1
    StrCpy $R2 0
    ${DoWhile} ${FileExists} "$R0"
        ClearErrors
        FileOpen $R3 "$R0" a
        ${IfNot} ${Errors}
            FileClose $R3
            ${Break}
        ${EndIf}
        IntOp $R2 $R2 + 1
        ${If} $R2 >= $R4
            StrCpy $R1 0
            ${Break}
        ${EndIf}
        Sleep 100
    ${Loop}
    Pop $R3
    Pop $R2
FunctionEnd
!macroend
!insertmacro DEFINE_WAIT_REPLACEABLE ""
!insertmacro DEFINE_WAIT_REPLACEABLE "un."

; The suite's Start Menu entry has the name of the language it was installed in; the uninstaller and a
; later install find it through the Uninstall key.
!macro DEFINE_REMOVE_START_MENU_ENTRY PREFIX
Function ${PREFIX}RemoveStartMenuEntry
    ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "StartMenuShortcut"
    ${If} $R0 != ""
        ${GetParent} "$R0" $R1
        ${GetFileExt} "$R0" $R2
        ; Only a shortcut in the user's Start Menu, whatever the value holds.
        ${If} $R1 == "$SMPROGRAMS"
        ${AndIf} $R2 == "lnk"
            Delete "$R0"
        ${EndIf}
    ${EndIf}
FunctionEnd
!macroend
!insertmacro DEFINE_REMOVE_START_MENU_ENTRY ""
!insertmacro DEFINE_REMOVE_START_MENU_ENTRY "un."

; For SUITE_FOR_EACH_FILE: stops (Abort) when an installed file stays held by a running program, after
; offering to try again. In silent mode the answer is Cancel, and the run ends with an error code. Only
; the agent, just stopped, is given time to end; another program of the suite that holds its file is
; one the user runs.
!macro SUITE_REQUIRE_REPLACEABLE PREFIX RELATIVE
    StrCpy $R0 "$INSTDIR\${RELATIVE}"
    !if "${RELATIVE}" == "${AGENT}"
        StrCpy $R4 ${AGENT_END_TRIES}
    !else
        StrCpy $R4 1
    !endif
    ${Do}
        Call ${PREFIX}WaitReplaceable
        ${If} $R1 == 1
            ${Break}
        ${EndIf}
        DetailPrint "$(FileInUse) $R0"
        ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(FileInUse)$\r$\n$R0" /SD IDCANCEL IDCANCEL`
            Abort "$(FileInUse) $R0"
        ${EndIf}
    ${Loop}
!macroend
!macro SUITE_INSTALLER_REQUIRE_REPLACEABLE RELATIVE
    !insertmacro SUITE_REQUIRE_REPLACEABLE "" "${RELATIVE}"
!macroend
!macro SUITE_UNINSTALLER_REQUIRE_REPLACEABLE RELATIVE
    !insertmacro SUITE_REQUIRE_REPLACEABLE "un." "${RELATIVE}"
!macroend

; ---------------------------------------------------------------------------------------------------
; Installer

Var PreviousLocation

Function .onInit
    SetShellVarContext current
FunctionEnd

; An update that stopped the agent and then failed starts the agent that is still installed again.
Function .onInstFailed
    ${If} ${FileExists} "$INSTDIR\${AGENT}"
        Exec '"$INSTDIR\${AGENT}"'
    ${EndIf}
FunctionEnd

Section "-Install"
    SetShellVarContext current

    ; A running agent holds its file: stop it with the agent that is about to be installed ("/E" stops
    ; the agent of this session wherever it was started from) and wait until its file is free.
    InitPluginsDir
    SetOutPath "$PLUGINSDIR"
    File "/oname=$PLUGINSDIR\${AGENT}" "${SUITE_STAGE}/${AGENT}"
    DetailPrint "$(StoppingAgent)"
    ExecWait '"$PLUGINSDIR\${AGENT}" /E'
    Delete "$PLUGINSDIR\${AGENT}"

    ; The suite moves when it is installed into another folder: the earlier copy goes, the settings stay.
    ReadRegStr $PreviousLocation HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $PreviousLocation != ""
    ${AndIf} $PreviousLocation != $INSTDIR
    ${AndIf} ${FileExists} "$PreviousLocation\${UNINSTALLER}"
        DetailPrint "$(RemovingPrevious) $PreviousLocation"
        ; _?= runs it in place and waits for it; it then leaves itself and its folder behind.
        ExecWait '"$PreviousLocation\${UNINSTALLER}" /S _?=$PreviousLocation' $0
        ${If} $0 == 0
            Delete "$PreviousLocation\${UNINSTALLER}"
            RMDir "$PreviousLocation"
        ${EndIf}
    ${EndIf}

    ; Every file that is already there must be replaceable, or the old one would stay unnoticed.
    !insertmacro SUITE_FOR_EACH_FILE SUITE_INSTALLER_REQUIRE_REPLACEABLE

    SetOverwrite on
    !insertmacro SUITE_INSTALL_FILES
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    ; The agent starts at every logon of this user.
    WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\${AGENT}"'

    ; One Start Menu entry for the settings program, in the user's own Start Menu.
    Call RemoveStartMenuEntry
    CreateShortCut "$SMPROGRAMS\$(ShortcutName).lnk" "$INSTDIR\${SETTINGS_PROGRAM}" "" \
        "$INSTDIR\${SETTINGS_PROGRAM}" 0 SW_SHOWNORMAL "" "$(ShortcutComment)"

    ; The user's list of installed apps.
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "$(ProductName)"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${SUITE_VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${SETTINGS_PROGRAM},0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "StartMenuShortcut" "$SMPROGRAMS\$(ShortcutName).lnk"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"

    ; Start the agent now, as the next logon would; Exec, because the agent never ends by itself. An
    ; installer run as administrator gives the agent its full token: the agent itself then has the
    ; desktop shell start it again with the user's own rights and ends (or ends without binding the
    ; touch panel): this start and those after a failed install or uninstall all go that one way.
    DetailPrint "$(StartingAgent)"
    Exec '"$INSTDIR\${AGENT}"'
SectionEnd

; ---------------------------------------------------------------------------------------------------
; Uninstaller

Section "-un.Remove"
    SetShellVarContext current

    ; Stop the agent first: it holds its file and would start the actions of the buttons meanwhile.
    ${If} ${FileExists} "$INSTDIR\${AGENT}"
        DetailPrint "$(StoppingAgent)"
        ExecWait '"$INSTDIR\${AGENT}" /E'
    ${EndIf}
    !insertmacro SUITE_FOR_EACH_FILE SUITE_UNINSTALLER_REQUIRE_REPLACEABLE

    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
    Call un.RemoveStartMenuEntry

    ; Only what was installed: files the user put into the folder stay, and with them the folder.
    !insertmacro SUITE_REMOVE_FILES
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"

    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.$(RemoveSettingsSection)" SecRemoveSettings
    DeleteRegKey HKCU "${PRODUCT_KEY}"
    DeleteRegKey /ifempty HKCU "${VENDOR_KEY}"
SectionEnd

; An uninstall that stopped the agent and then failed leaves the suite as it was, the agent running.
Function un.onUninstFailed
    ${If} ${FileExists} "$INSTDIR\${AGENT}"
        Exec '"$INSTDIR\${AGENT}"'
    ${EndIf}
FunctionEnd

Function un.onInit
    SetShellVarContext current
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/RemoveSettings" $R1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SecRemoveSettings}
    ${EndIf}
FunctionEnd
