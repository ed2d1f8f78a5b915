#!/usr/bin/env bash
# The installer under Wine, as a user and an administrator use it, in a fresh prefix of its own.
#   install-test.sh BUILD_DIR INSTALLER STAGE_DIR VERSION
#
# Silent install; the files, the logon entry, the Start Menu entry and the Uninstall key; the agent after
# a simulated logon (a plain wineboot runs the HKCU Run entries); an update over a running agent keeps
# the user's settings and leaves one agent; a program of the suite that holds its file makes an update or
# an uninstall fail instead of half-succeeding; /D= with blanks moves the suite; the quiet uninstall
# stops the agent and removes every file and entry but keeps the settings; /RemoveSettings removes them.
# Every wait is on a state (a window class, a file, a registry value, a process), bounded.
set -euo pipefail
build=$(cd "$1" && pwd)
installer=$2
stage=$3
version=$4

export SUITE_WINE_STATE="$build/installer-test"
harness="$build/wine-harness"
buttonsim="$build/sim/buttonsim/ButtonSim.exe"
ui_driver="$build/tests/release/ui_driver.exe"
log="$build/installer-test.log"

"$harness" stop >/dev/null 2>&1 || true
rm -rf "$SUITE_WINE_STATE"
: >"$log"
trap '"$harness" stop >/dev/null 2>&1 || true' EXIT
"$harness" start >/dev/null
eval "$("$harness" shell)"

# Wine's own programs (reg, cmd, winepath, ...) by their full path. Named bare, they are started through
# start.exe, whose ShellExecuteEx now and then fails to start them at all ("Application could not be
# started ... ShellExecuteEx failed: Internal error."), which read as a missing registry value.
wine_tool() {
    local tool=$1
    shift
    wine "C:\\windows\\system32\\$tool.exe" "$@"
}
winepath() { wine_tool winepath "$@"; }

step() { echo "== $*"; }
fail() {
    echo "FAIL: $*" >&2
    echo "(Wine's output: $log; its last lines but the sound system's:)" >&2
    grep -v '^ALSA lib' "$log" | tail -n 5 >&2 || true
    exit 1
}
# Programs that the installer or a logon starts inherit the output of the command that started them: it
# goes to the log, never to CTest's pipe, which would otherwise stay open while the agent runs.
quiet() { "$@" </dev/null >>"$log" 2>&1; }
# Polls until the command succeeds, every 0.1 s, for at most $1 seconds.
await() {
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    until "$@"; do
        ((SECONDS < end)) || return 1
        sleep 0.1
    done
}
# Wine's helpers (winepath, reg, uninstaller) write their errors to the log, so that a failed call shows.
unix_path() {
    local path
    path=$(winepath -u "$1" </dev/null 2>>"$log") && [[ -n "$path" ]] || {
        echo "winepath gave no Unix path for '$1'" >>"$log"
        return 1
    }
    echo "$path"
}

# ButtonSim's exit code says whether the agent's window exists: 0 yes, 2 no (button 0 means nothing).
agent_window() { wine "$buttonsim" --raw --quiet post 0 0 </dev/null >/dev/null 2>&1; }
no_agent_window() {
    local status=0
    wine "$buttonsim" --raw --quiet post 0 0 </dev/null >/dev/null 2>&1 || status=$?
    [[ $status == 2 ]]
}
# The Windows paths of this prefix's processes whose program matches the pattern.
processes_of_prefix() {
    local process program
    for process in /proc/[0-9]*; do
        # The first NUL-terminated word of the command line is the Windows path of the program.
        IFS= read -r -d '' program 2>/dev/null <"$process/cmdline" || continue
        # shellcheck disable=SC2053
        [[ "$program" == $1 ]] || continue
        grep -qzxF "WINEPREFIX=$WINEPREFIX" "$process/environ" 2>/dev/null || continue
        echo "$program"
    done
}
agents() { processes_of_prefix '*\SentrelBtnCtrlHideWindow.exe'; }
# An agent that handled "/E" still ends its process; until then its mutex makes a new start give way.
no_agents() { [[ -z "$(agents)" ]]; }
# The uninstaller copies itself into %TEMP%\~nsuN.tmp and runs from there. Its Uninstall key gone, the
# copy ran; no copy left after that, it has ended.
no_uninstaller_copy() { [[ -z "$(processes_of_prefix '*\~nsu*')" ]]; }
uninstall_done() { no_reg_key "$uninstall_key" && no_uninstaller_copy; }

# A registry value's data ("0x..." for numbers); fails when the value is missing.
reg_value() {
    local output status=0
    output=$(wine_tool reg query "$1" /v "$2" </dev/null 2>>"$log") || status=$?
    output=$(tr -d '\r' <<<"$output")
    if ((status != 0)); then
        # A value that is missing says so in the log; a reg that ended without a word did not run.
        echo "reg query $1 /v $2 ended with exit status $status${output:+: $output}" >>"$log"
        return 1
    fi
    grep -q "^    $2    REG_" <<<"$output" || return 1
    sed -n "s/^    $2    REG_[A-Z_]*    \{0,1\}//p" <<<"$output"
}
no_reg_value() { ! reg_value "$1" "$2" >/dev/null; }
no_reg_key() { ! wine_tool reg query "$1" </dev/null >/dev/null 2>&1; }
expect_value() {
    local actual
    actual=$(reg_value "$1" "$2") || fail "$1 has no value $2"
    [[ "$actual" == "$3" ]] || fail "$1 $2 is '$actual', not '$3'"
}

# Wine's own list of installed apps, as its "Add/Remove Programs" reads the Uninstall keys; its errors go
# to the log.
installed_apps() { wine_tool uninstaller --list </dev/null 2>>"$log" | tr -d '\r'; }

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\SentrelBtnCtrl'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
settings_key='HKCU\Software\Norvane\SentrelBtnCtrl\Component\ShortcutButton\Settings'
start_menu=$(unix_path "$(wine_tool cmd /c 'echo %APPDATA%' </dev/null 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs")
default_dir_win="$(wine_tool cmd /c 'echo %LOCALAPPDATA%' </dev/null 2>/dev/null | tr -d '\r')\\Programs\\SentrelBtnCtrl"
moved_dir_win='C:\Shortcut Buttons Test\Suite Folder'
installer_win=$(winepath -w "$installer")

# Runs the installer silently with its arguments; /D= goes through cmd, whose command line reaches the
# installer as written: /D= must come last and unquoted, blanks and all.
run_installer() {
    local status=0
    if [[ $# -gt 0 && "${*: -1}" == /D=* ]]; then
        local words
        read -ra words <<<"${*: -1}"
        quiet wine_tool cmd /c "$installer_win" /S "${@:1:$#-1}" "${words[@]}" || status=$?
    else
        quiet wine "$installer" /S "$@" || status=$?
    fi
    return $status
}

# The folder holds exactly the staged files, byte for byte, and the uninstaller.
expect_installed_files() {
    local dir expected actual relative
    dir=$(unix_path "$1")
    [[ -d "$dir" ]] || fail "the install folder $1 is missing"
    expected=$( (cd "$stage" && find . -type f && echo ./Uninstall.exe) | sort)
    actual=$(cd "$dir" && find . -type f | sort)
    [[ "$expected" == "$actual" ]] || fail "the files in $1 differ from the staged ones:
$(diff <(echo "$expected") <(echo "$actual") || true)"
    while IFS= read -r relative; do
        cmp -s "$stage/$relative" "$dir/$relative" || fail "$1 holds another $relative than the build's"
    done < <(cd "$stage" && find . -type f)
}

# The logon entry, the Uninstall key and the Start Menu entry all name the suite in that folder.
expect_registered_in() {
    local dir=$1 link_win link target
    expect_value "$run_key" SentrelBtnCtrlHideWindow "\"$dir\\SentrelBtnCtrlHideWindow.exe\""
    expect_value "$uninstall_key" InstallLocation "$dir"
    expect_value "$uninstall_key" DisplayVersion "$version"
    expect_value "$uninstall_key" Publisher Norvane
    expect_value "$uninstall_key" DisplayIcon "$dir\\SentrelBtnCtrlGuiDlg.exe,0"
    expect_value "$uninstall_key" UninstallString "\"$dir\\Uninstall.exe\""
    expect_value "$uninstall_key" QuietUninstallString "\"$dir\\Uninstall.exe\" /S"
    display_name=$(reg_value "$uninstall_key" DisplayName) || fail "the Uninstall key has no DisplayName"
    [[ -n "$display_name" ]] || fail "the DisplayName is empty"
    # The list of installed apps as the system shows it ("key|||name" per app).
    local apps status=0
    apps=$(installed_apps) || status=$?
    grep -qxF "SentrelBtnCtrl|||$display_name" <<<"$apps" ||
        fail "'SentrelBtnCtrl|||$display_name' is not in the list of installed apps (uninstaller --list ended with $status):
$apps"

    link_win=$(reg_value "$uninstall_key" StartMenuShortcut) || fail "the Start Menu entry is not recorded; the key holds:
$(wine_tool reg query "$uninstall_key" </dev/null 2>&1 | tr -d '\r')"
    link=$(unix_path "$link_win")
    [[ -f "$link" ]] || fail "the Start Menu entry $link_win is missing"
    [[ "$(dirname "$link")" == "$start_menu" ]] || fail "the Start Menu entry is not in the user's Start Menu"
    target=$(wine "$ui_driver" shortcut-target "$link_win" </dev/null 2>>"$log" | tr -d '\r') ||
        fail "the Start Menu entry cannot be read"
    [[ "$target" == "$dir\\SentrelBtnCtrlGuiDlg.exe" ]] || fail "the Start Menu entry starts '$target'"
    # One entry: an update or a move replaces it.
    [[ "$(find "$start_menu" -name '*.lnk' | wc -l)" == 1 ]] || fail "more than one Start Menu entry:
$(find "$start_menu" -name '*.lnk')"
}

# One agent runs, the one from that folder.
expect_one_agent_from() {
    await 30 agent_window || fail "no agent runs"
    local running
    running=$(agents)
    [[ "$running" == "$1\\SentrelBtnCtrlHideWindow.exe" ]] || fail "the agents running are:
${running:-none}"
}

append_marker() { printf 'left over from before' >>"$(unix_path "$1")"; }
has_marker() { [[ "$(tail -c 21 "$(unix_path "$1")")" == 'left over from before' ]]; }

step "a fresh prefix, and the stand-in of the touch-panel library that keeps the agent running"
tpad="$WINEPREFIX/drive_c/Program Files/NVC/RTP/USBTab"
mkdir -p "$tpad"
cp "$build/sim/tpadapi/complete/TpadApi.dll" "$tpad/TpadApi.dll"
no_agent_window || fail "an agent runs before anything was installed"

step "silent install into the user's own folder"
run_installer || fail "the silent install ended with $?"
expect_installed_files "$default_dir_win"
expect_registered_in "$default_dir_win"
expect_one_agent_from "$default_dir_win"

step "the Start Menu entry opens the settings program"
link_win=$(reg_value "$uninstall_key" StartMenuShortcut) || fail "the Start Menu entry is not recorded"
link=$(unix_path "$link_win") || fail "no Unix path for $link_win"
quiet wine_tool start /unix "$link" || fail "the Start Menu entry did not start"

quiet wine "$ui_driver" wait-main SentrelBtnCtrlGuiDlg.exe 60000 || fail "the settings program did not show"
quiet wine "$ui_driver" close SentrelBtnCtrlGuiDlg.exe 30000 || fail "the settings program did not close"

step "a simulated logon starts the agent"
quiet wine "$(unix_path "$default_dir_win")/SentrelBtnCtrlHideWindow.exe" /E
await 30 no_agents || fail "the agent did not stop on /E"
quiet wine_tool wineboot
expect_one_agent_from "$default_dir_win"
# A press reaches the installed agent, which seeds the button from the installed language file.
quiet wine "$buttonsim" tap 1 || fail "the button press did not reach the agent"
await 30 reg_value "$settings_key" Btn1Program >/dev/null || fail "the press seeded no settings"
expect_value "$settings_key" Btn1Program GlowAdjust.exe

step "an update over the running agent keeps the user's settings and leaves one agent"
quiet wine_tool reg add "$settings_key" /v Btn2Program /d 'C:\Tools\My Tool.exe' /f
quiet wine_tool reg add "$settings_key" /v SoundModeSet /t REG_DWORD /d 0 /f
# Marks the installed files: the update must replace them, the running agent's own file included.
append_marker "$default_dir_win\\SentrelBtnCtrlHideWindow.exe"
append_marker "$default_dir_win\\GlowAdjust.exe"
run_installer || fail "the update ended with $?"
expect_installed_files "$default_dir_win"
expect_registered_in "$default_dir_win"
expect_one_agent_from "$default_dir_win"
expect_value "$settings_key" Btn2Program 'C:\Tools\My Tool.exe'
expect_value "$settings_key" SoundModeSet 0x0
expect_value "$settings_key" Btn1Program GlowAdjust.exe

step "a running settings program makes an update and an uninstall fail, and changes nothing"
setsid wine "$(unix_path "$default_dir_win")/SentrelBtnCtrlGuiDlg.exe" </dev/null >>"$log" 2>&1 &
quiet wine "$ui_driver" wait-main SentrelBtnCtrlGuiDlg.exe 60000 || fail "the settings program did not show"
append_marker "$default_dir_win\\GlowAdjust.exe"
status=0
run_installer || status=$?
[[ $status != 0 ]] || fail "the update succeeded while the settings program held its file"
has_marker "$default_dir_win\\GlowAdjust.exe" || fail "the failed update replaced files all the same"
expect_one_agent_from "$default_dir_win"
# _?= runs the uninstaller in place, so that its exit code is the one of the uninstall itself.
status=0
quiet wine "$(unix_path "$default_dir_win")/Uninstall.exe" /S "_?=$default_dir_win" || status=$?
[[ $status != 0 ]] || fail "the uninstall succeeded while the settings program held its file"
[[ -f "$(unix_path "$default_dir_win")/KeyPulse.exe" ]] || fail "the failed uninstall removed files all the same"
expect_value "$run_key" SentrelBtnCtrlHideWindow "\"$default_dir_win\\SentrelBtnCtrlHideWindow.exe\""
expect_one_agent_from "$default_dir_win"
quiet wine "$ui_driver" close SentrelBtnCtrlGuiDlg.exe 30000 || fail "the settings program did not close"

step "/D= with blanks moves the suite; the settings stay"
run_installer "/D=$moved_dir_win" || fail "the install into $moved_dir_win ended with $?"
[[ ! -e "$(unix_path "$default_dir_win")" ]] || fail "the earlier folder is still there:
$(find "$(unix_path "$default_dir_win")")"
expect_installed_files "$moved_dir_win"
expect_registered_in "$moved_dir_win"
expect_one_agent_from "$moved_dir_win"
expect_value "$settings_key" Btn2Program 'C:\Tools\My Tool.exe'

step "the quiet uninstall from the Uninstall key stops the agent and removes every file and entry"
quiet_uninstall=$(reg_value "$uninstall_key" QuietUninstallString)
[[ "$quiet_uninstall" =~ ^\"([^\"]+)\"\ (.*)$ ]] || fail "QuietUninstallString is '$quiet_uninstall'"
quiet wine "${BASH_REMATCH[1]}" ${BASH_REMATCH[2]} || fail "the uninstaller did not start"
# It returns at once; its copy in %TEMP% does the work, and ends after removing the Uninstall key.
await 60 uninstall_done || fail "the uninstaller did not end"
await 10 no_agent_window || fail "the agent still runs"
[[ -z "$(agents)" ]] || fail "agents still run: $(agents)"
[[ ! -e "$(unix_path "$moved_dir_win")" ]] || fail "files are left: $(find "$(unix_path "$moved_dir_win")")"
no_reg_key "$uninstall_key" || fail "the Uninstall key is left"
! grep -q '^SentrelBtnCtrl|' <<<"$(installed_apps)" || fail "still in the list of installed apps"
no_reg_value "$run_key" SentrelBtnCtrlHideWindow || fail "the logon entry is left"
[[ -z "$(find "$start_menu" -name '*.lnk')" ]] || fail "Start Menu entries are left: $(find "$start_menu" -name '*.lnk')"
expect_value "$settings_key" Btn2Program 'C:\Tools\My Tool.exe'

step "an uninstall with /RemoveSettings removes the settings too, and leaves what the user added"
run_installer || fail "the install ended with $?"
expect_one_agent_from "$default_dir_win"
# A language of the user's own, added beside the shipped ones, and a note.
default_dir=$(unix_path "$default_dir_win")
mkdir -p "$default_dir/French"
cp "$default_dir/English/ShortcutButton.ini" "$default_dir/French/ShortcutButton.ini"
echo "my notes" >"$default_dir/notes.txt"
quiet wine "$default_dir/Uninstall.exe" /S /RemoveSettings || fail "the uninstaller did not start"
await 60 uninstall_done || fail "the uninstaller did not end"
[[ "$(cd "$default_dir" && find . | LC_ALL=C sort | tr '\n' ' ')" == ". ./French ./French/ShortcutButton.ini ./notes.txt " ]] ||
    fail "the folder should hold only what the user added:
$(cd "$default_dir" && find . | sort)"
no_reg_key "$uninstall_key" || fail "the Uninstall key is left"
no_reg_key 'HKCU\Software\Norvane\SentrelBtnCtrl' || fail "the settings are left"
no_reg_key 'HKCU\Software\Norvane' || fail "the empty vendor key is left"
no_agent_window || fail "the agent still runs"

echo "install and uninstall: all checks passed"
