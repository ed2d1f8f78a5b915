#!/usr/bin/env bash
# The portable package holds one folder, SentrelBtnCtrl, with exactly the staged program folder in it,
# byte for byte: what the installer installs.
#   portable-test.sh PACKAGE.zip STAGE_DIR
set -euo pipefail
package=$1
stage=$2
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT

(cd "$unpacked" && cmake -E tar xf "$package")
[[ "$(ls -A "$unpacked")" == SentrelBtnCtrl ]] || { echo "FAIL: the package's top level is: $(ls -A "$unpacked")" >&2; exit 1; }
if ! diff -r "$stage" "$unpacked/SentrelBtnCtrl"; then
    echo "FAIL: the package differs from the staged program folder" >&2
    exit 1
fi
for program in SentrelBtnCtrlHideWindow.exe SentrelBtnCtrlGuiDlg.exe GlowAdjust.exe KeyPulse.exe Language.ini 2nd_display.wav; do
    [[ -f "$unpacked/SentrelBtnCtrl/$program" ]] || { echo "FAIL: the package lacks $program" >&2; exit 1; }
done
echo "portable package: $(cd "$unpacked" && find . -type f | wc -l) files, as staged"
