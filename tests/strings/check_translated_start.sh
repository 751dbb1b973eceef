#!/usr/bin/env bash
# A strings file beside the executable renames the main window's caption and a
# button's hint when the player starts; without it the designed texts stand.
source "$(dirname "$0")/../support/desktop.sh"

mkdir -p "$work/plain" "$work/translated"
for d in plain translated; do cp "$bin/merlodisc" "$bin/merlodisc-strings" "$work/$d/"; done
printf '[FormMain]\r\nformmain.caption=Videospieler\r\nBitBtnPlay.Hint="Film abspielen (Z)"\r\nFormMain.Name=Other\r\n' \
  > "$work/translated/merlodisc.str"

start plain "$work/plain/merlodisc"
wait_for_title "Video CD Player" || fail "the designed caption did not show"

start translated "$work/translated/merlodisc"
wait_for_title "Videospieler" || fail "the translated caption did not show"

# The strings tool keeps what a translated file holds and adds what it lacks.
cp "$work/translated/merlodisc.str" "$work/out.str"
"$work/translated/merlodisc-strings" "$work/out.str"
grep -qxF $'BitBtnPlay.Hint="Film abspielen (Z)"\r' "$work/out.str" \
  || fail "translated hint not kept: $(grep -i bitbtnplay "$work/out.str")"
grep -qxF $'BitBtnStop.Hint=Stop playing (X)\r' "$work/out.str" || fail "missing key not added"
"$work/plain/merlodisc-strings" "$work/plain.str"
grep -q 'BitBtnPlay.Hint=Start play Movie (Z)' "$work/plain.str" || fail "designed hint missing"
grep -q 'FormMain.Caption=Video CD Player' "$work/plain.str" || fail "designed caption missing"
echo "translated start: ok"
