#!/usr/bin/env bash
# Takes screenshots of the settings program in one language, under the harness's Xvfb.
#   settings/screenshot.sh BUILD_DIR LOCALE OUTPUT.png               the main dialog
#   settings/screenshot.sh BUILD_DIR LOCALE OUTPUT.png assignment    button 1's assignment dialog in each
#        view style: OUTPUT-icons.png, OUTPUT-report.png, OUTPUT-tree.png
# e.g. settings/screenshot.sh build ja_JP.UTF-8 /tmp/settings-ja.png
# DPI=144 (or 120, 192, ...) takes them at that display scale: "LogPixels" is set in the prefix before the
# program starts (every Wine process reads it as it starts) and set back to 96 at the end.
# The program picks its language file by the system language, which Wine takes from the locale. It runs
# in a prefix of its own (<build>/screenshots, made on first use) whose settings key is emptied first, so
# that each language shows its own defaults; neither the tests' nor scripts/run's prefix is touched. For
# the assignment dialog, button 1 is set to start a program of a small Start Menu made in that prefix
# (copies of Wine's own programs, for their icons), which the script removes again.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd)
locale=$2
output=$3
mode=${4:-main}
program=${SETTINGS_PROGRAM:-$build/bin/SentrelBtnCtrlGuiDlg.exe}
export SUITE_WINE_STATE="$build/screenshots"
key='HKCU\Software\Norvane\SentrelBtnCtrl\Component\ShortcutButton\Settings'

# Room for the dialogs at high scales.
[[ -n ${DPI:-} ]] && export SUITE_XVFB_SCREEN=${SUITE_XVFB_SCREEN:-2560x1600x24}
"$build/wine-harness" start >/dev/null
trap '"$build/wine-harness" stop' EXIT
eval "$("$build/wine-harness" shell)"
export LC_ALL=$locale LANG=$locale
wine reg delete "$key" /f >/dev/null 2>&1 || true
scale_key='HKCU\Control Panel\Desktop'
if [[ -n ${DPI:-} ]]; then
    wine reg add "$scale_key" /v LogPixels /t REG_DWORD /d "$DPI" /f >/dev/null
    trap 'wine reg add "$scale_key" /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1; "$build/wine-harness" stop' EXIT
fi

# Waits for the settings program's windows; prints the newest visible one that is not in $1.
wait_for_window() {
    local known=${1:-} window
    for _ in $(seq 600); do
        for window in $(xdotool search --onlyvisible --class sentrelbtnctrlguidlg 2>/dev/null | tac); do
            [[ " $known " == *" $window "* ]] || { echo "$window"; return 0; }
        done
        sleep 0.1
    done
    echo "screenshot: the settings program shows no window" >&2
    return 1
}

# The first paint follows the mapping of the window: shoot until a picture comes, then once more.
shoot() {
    for _ in $(seq 50); do
        import -window "$1" "$2" 2>/dev/null && break
        sleep 0.1
    done
    sleep 0.5
    import -window "$1" "$2"
    echo "$2"
}

# Closes it as the close box would (the dialogs cancel, nothing is saved); forced if it stays.
close_program() {
    wine taskkill /im SentrelBtnCtrlGuiDlg.exe >/dev/null 2>&1 || true
    for _ in $(seq 100); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$1" 2>/dev/null && wine taskkill /f /im SentrelBtnCtrlGuiDlg.exe >/dev/null 2>&1
    wait "$1" || true
}

if [[ $mode == main ]]; then
    wine "$program" >/dev/null 2>&1 &
    pid=$!
    main=$(wait_for_window)
    shoot "$main" "$output"
    close_program "$pid"
    exit 0
fi

# A small Start Menu in this prefix: a few of Wine's programs, for their icons.
common_menu="$(winepath -u 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs' 2>/dev/null)"
menu_folder="$common_menu/Sentrel Screenshot"
mkdir -p "$menu_folder/Accessories"
system32="$(winepath -u 'C:\windows\system32' 2>/dev/null)"
for name in notepad winefile taskmgr clock; do
    cp "$system32/$name.exe" "$menu_folder/Accessories/$name.exe"
done
cp "$system32/winemine.exe" "$menu_folder/winemine.exe"
trap 'rm -rf "$menu_folder"; wine reg add "$scale_key" /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1; "$build/wine-harness" stop' EXIT
chosen='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Sentrel Screenshot\Accessories\notepad.exe'

# The explanation a user would see after picking it: the language's text with the program's name.
case $locale in
de*) language=German ;;
ja*) language=Japanese ;;
*) language=English ;;
esac
format=$(sed -n 's/^MSG_IS_STARTED=//p' "$root/lang/$language/ShortcutButton.ini" | tr -d '\r')
explanation=${format/\%s/notepad.exe}

base=${output%.png}
styles=(icons report tree)
for style in 0 1 2; do
    wine reg add "$key" /v Btn1EnableButton /t REG_DWORD /d 1 /f >/dev/null
    wine reg add "$key" /v Btn1EnableAction /t REG_DWORD /d 0 /f >/dev/null
    wine reg add "$key" /v Btn1Program /d "$chosen" /f >/dev/null
    wine reg add "$key" /v Btn1CmdLine /d "" /f >/dev/null
    wine reg add "$key" /v Btn1Explanation /d "$explanation" /f >/dev/null
    wine reg add "$key" /v Btn1ViewStyle /t REG_DWORD /d "$style" /f >/dev/null
    wine "$program" >/dev/null 2>&1 &
    pid=$!
    main=$(wait_for_window)
    # The main dialog starts with the focus on button 1: the space bar presses it.
    xdotool key --window "$main" space
    assignment=$(wait_for_window "$main")
    shoot "$assignment" "$base-${styles[$style]}.png"
    close_program "$pid"
done
