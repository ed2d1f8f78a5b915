#!/usr/bin/env bash
# The installer speaks every language that the suite ships: each language folder in lang/ has its
# installer texts in installer/lang/<folder>.nsh, and each of those defines every text that English does
# (makensis -WX would only notice a text missing from a language the installer already has).
#   installer-languages-test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
strings_of() { sed -n 's/^LangString \([A-Za-z0-9_]*\) .*/\1/p' "$1" | sort; }

status=0
english=$(strings_of "$source_dir/installer/lang/English.nsh")
[[ -n "$english" ]] || { echo "FAIL: installer/lang/English.nsh defines no texts" >&2; exit 1; }
for folder in "$source_dir"/lang/*/; do
    language=$(basename "$folder")
    texts="$source_dir/installer/lang/$language.nsh"
    if [[ ! -f "$texts" ]]; then
        echo "FAIL: the suite ships $language, the installer has no installer/lang/$language.nsh" >&2
        status=1
        continue
    fi
    if [[ "$(strings_of "$texts")" != "$english" ]]; then
        echo "FAIL: installer/lang/$language.nsh does not define the texts of English.nsh:" >&2
        diff <(echo "$english") <(strings_of "$texts") >&2 || true
        status=1
    fi
    grep -q '^!insertmacro MUI_LANGUAGE ' "$texts" || { echo "FAIL: $language.nsh names no MUI language" >&2; status=1; }
done
[[ $status == 0 ]] && echo "installer texts for: $(cd "$source_dir/lang" && ls -d */ | tr -d / | tr '\n' ' ')"
exit $status
