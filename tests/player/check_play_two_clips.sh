#!/usr/bin/env bash
# Started as a user would, under a real X server, with two short clips: the
# first plays to its end and the second follows; with Loop ticked and "/play"
# the program ends by itself after the last clip.
bin=$1 media=$(cd "$2" && pwd)
source "$(dirname "$0")/../support/xvfb.sh"

# Loop off: the second clip follows the first, and after it the player stops
# and stays open.
"$bin/merlodisc" "$media/red.mpg" "$media/blue.mpg" >"$work/plain.log" 2>&1 &
pids+=($!)
plain=$!
wait_for_title "red - [1/2]" 20
wait_for_title "blue - [2/2]" 20
sleep 5
kill -0 "$plain" || { echo "the player ended without /play"; cat "$work/plain.log"; exit 1; }
stop_job "$plain"
wait "$plain" 2>/dev/null || true

# Loop on (as stored by an earlier run) and "/play": the end of the last clip
# ends the program instead of starting the list over.
mkdir -p "$XDG_CONFIG_HOME/Merlo/MerloDisc"
printf '[Main]\nCheckBoxLoop.Checked=true\n' >"$XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini"
"$bin/merlodisc" /play "$media/red.mpg" "$media/blue.mpg" >"$work/play.log" 2>&1 &
pids+=($!)
looped=$!
wait_for_title "red - [1/2]" 20
wait_for_title "blue - [2/2]" 20
for _ in $(seq 200); do kill -0 "$looped" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$looped" 2>/dev/null; then
  echo "the player did not end after the last clip; windows: $(window_titles | tr '\n' '|')"
  cat "$work/play.log"
  exit 1
fi
wait "$looped" && rc=0 || rc=$?
[ "$rc" -eq 0 ] || { echo "the player ended with $rc"; cat "$work/play.log"; exit 1; }
grep -q "CheckBoxLoop.Checked=true" "$XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini" || { echo "options not kept"; exit 1; }
echo "play two clips: ok"
