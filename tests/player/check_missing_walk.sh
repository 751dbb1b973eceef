#!/usr/bin/env bash
# Lists whose entries are missing: 100,000 missing movies before a clip, the
# clip plays soon; a million blank lines, the window still closes when asked.
bin=$1 media=$(cd "$2" && pwd)
source "$(dirname "$0")/../support/xvfb.sh"
start_window_manager

awk -v d="$work/gone" 'BEGIN { for (i = 0; i < 100000; i++) printf "\"%s/missing movie %d.mpg\"\r\n", d, i }' >"$work/missing.mls"
printf '"%s"\r\n' "$media/red.mpg" >>"$work/missing.mls"
"$bin/merlodisc" "$work/missing.mls" >"$work/missing.log" 2>&1 &
pids+=($!)
walker=$!
wait_for_title "red - [100001/100001]" 60 || { cat "$work/missing.log"; exit 1; }
stop_job "$walker"

# Closing the window while the walk runs ends the program.
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "\r\n" }' >"$work/blank.mls"
"$bin/merlodisc" "$work/blank.mls" >"$work/blank.log" 2>&1 &
pids+=($!)
blank=$!
wait_for_title "Video CD Player" 30
id=$(window_id "Video CD Player")
sleep 0.6   # the start-up timer has begun the walk
wmctrl -i -c "$id"
wait_for_exit "$blank" 60 || { echo "the player did not end while walking; windows: $(window_titles | tr '\n' '|')"; exit 1; }
echo "missing walk: ok"
