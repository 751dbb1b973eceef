#!/usr/bin/env bash
# A link whose stop lies beyond the movie's end (a 3 s clip with 0:00:01 to
# 0:01:00) ends at the movie's end, and the list moves on to the next one.
source "$(dirname "$0")/../support/desktop.sh"
printf '"%s",,,0:00:01,0:01:00\r\n"%s",,,0:00:09,0:01:00\r\n"%s"\r\n' \
  "$media/red.mpg" "$media/green.mpg" "$media/blue.mpg" >"$work/list.mls"
start_player run "$work/list.mls"
wait_for_title "red - [1/3]" 30 || fail "the list did not start"
# A start beyond the end selects nothing: that link passes at once.
wait_for_title "blue - [3/3]" 30 || fail "the list did not move on"
echo "selection beyond the end: ok"
