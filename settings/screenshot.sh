#!/usr/bin/env bash
# Takes a screenshot of the settings program's main dialog in one language, under the harness's Xvfb.
#   settings/screenshot.sh BUILD_DIR LOCALE OUTPUT.png      e.g. build ja_JP.UTF-8 /tmp/settings-ja.png
# The program picks its language file by the system language, which Wine takes from the locale. It runs
# in a prefix of its own (<build>/screenshots, made on first use) whose settings key is emptied first, so
# that each language shows its own defaults; neither the tests' nor scripts/run's prefix is touched.
set -euo pipefail
build=$(cd "$1" && pwd)
locale=$2
output=$3
program=${SETTINGS_PROGRAM:-$build/bin/SentrelBtnCtrlGuiDlg.exe}
export SUITE_WINE_STATE="$build/screenshots"

"$build/wine-harness" start >/dev/null
eval "$("$build/wine-harness" shell)"
wine reg delete 'HKCU\Software\Norvane\SentrelBtnCtrl\Component\ShortcutButton\Settings' /f >/dev/null 2>&1 || true
LC_ALL=$locale LANG=$locale wine "$program" >/dev/null 2>&1 &
pid=$!
# Wine names the X window class after the program.
window=$(timeout 60 xdotool search --sync --onlyvisible --class sentrelbtnctrlguidlg | head -n 1)
# The first paint follows the mapping of the window.
for _ in $(seq 50); do
    import -window "$window" "$output" 2>/dev/null && break
    sleep 0.1
done
sleep 0.5
import -window "$window" "$output"
# Close it as the close box would: the dialog cancels, nothing is saved.
wine taskkill /im SentrelBtnCtrlGuiDlg.exe >/dev/null 2>&1 || true
wait "$pid" || true
"$build/wine-harness" stop
echo "$output"
