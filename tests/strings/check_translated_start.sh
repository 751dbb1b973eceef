#!/usr/bin/env bash
# A strings file beside the executable renames the main window's caption and a
# button's hint when the player starts; without it the designed texts stand.
bin=$1 media=$2
source "$(dirname "$0")/../support/xvfb.sh"

mkdir -p "$work/plain" "$work/translated"
for d in plain translated; do cp "$bin/merlodisc" "$bin/merlodisc-strings" "$work/$d/"; done
printf '[FormMain]\r\nformmain.caption=Videospieler\r\nBitBtnPlay.Hint="Film abspielen (Z)"\r\nFormMain.Name=Other\r\n' \
  > "$work/translated/merlodisc.str"

"$work/plain/merlodisc" >"$work/plain.log" 2>&1 &
pids+=($!)
wait_for_title "Video CD Player"

"$work/translated/merlodisc" >"$work/translated.log" 2>&1 &
pids+=($!)
wait_for_title "Videospieler"

# The strings tool keeps what a translated file holds and adds what it lacks.
cp "$work/translated/merlodisc.str" "$work/out.str"
"$work/translated/merlodisc-strings" "$work/out.str"
grep -qxF $'BitBtnPlay.Hint="Film abspielen (Z)"\r' "$work/out.str" \
  || { echo "translated hint not kept:"; grep -i bitbtnplay "$work/out.str"; exit 1; }
grep -qxF $'BitBtnStop.Hint=Stop playing (X)\r' "$work/out.str" || { echo "missing key not added"; exit 1; }
"$work/plain/merlodisc-strings" "$work/plain.str"
grep -q 'BitBtnPlay.Hint=Start play Movie (Z)' "$work/plain.str" || { echo "designed hint missing"; exit 1; }
grep -q 'FormMain.Caption=Video CD Player' "$work/plain.str" || { echo "designed caption missing"; exit 1; }
echo "translated start: ok"
