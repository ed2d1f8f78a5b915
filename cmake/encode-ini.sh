#!/bin/sh
# encode-ini.sh SOURCE TARGET
# The language files live in the repository as UTF-8 with LF line ends. Windows reads non-ASCII INI text
# only from UTF-16 files, so they are installed as UTF-16 LE with a byte-order mark and CRLF line ends.
set -eu
src=$1
dst=$2
mkdir -p "$(dirname "$dst")"
tmp="$dst.tmp"
printf '\377\376' >"$tmp"
sed '1s/^\xEF\xBB\xBF//; s/\r$//; s/$/\r/' "$src" | iconv -f UTF-8 -t UTF-16LE >>"$tmp"
mv "$tmp" "$dst"
