#!/usr/bin/env bash
# Lists whose entries are missing: 100,000 missing movies before a clip, the
# clip plays soon; a million blank lines, the window still closes when asked.
source "$(dirname "$0")/../support/desktop.sh"
start_window_manager

awk -v d="$work/gone" 'BEGIN { for (i = 0; i < 100000; i++) printf "\"%s/missing movie %d.mpg\"\r\n", d, i }' >"$work/missing.mls"
printf '"%s"\r\n' "$media/red.mpg" >>"$work/missing.mls"
start_player missing "$work/missing.mls"
walker=$started
wait_for_title "red - [100001/100001]" 60 || fail "the clip after the missing movies did not play"
stop "$walker"

# Closing the window while the walk runs ends the program.
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "\r\n" }' >"$work/blank.mls"
start_player blank "$work/blank.mls"
blank=$started
wait_for_title "Video CD Player" 30 || fail "the player showed no window"
id=$(window_id "Video CD Player")
# The start-up timer has begun the walk: the list is open (often: it is
# read within a second or two).
reading() { ls -l "/proc/$blank/fd" 2>/dev/null | grep -q "blank.mls" || { echo "the list is not open"; return 1; }; }
wait_for -i 0.02 reading
wmctrl -i -c "$id"
wait_for_exit "$blank" 60 || fail "the player did not end while walking"
echo "missing walk: ok"
