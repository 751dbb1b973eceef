#!/usr/bin/env bash
# Started as a user would, under a real X server: three clips on the command
# line give the first title and "1/3"; a second start of the same binary ends
# at once and changes nothing; a copy at another path runs beside it.
source "$(dirname "$0")/../support/desktop.sh"

start_player first "$media/long.mpg" "$media/green.mpg" "$media/blue.mpg"
first=$started
wait_for_title "long - [1/3]" || fail "the first start showed no window"

begun=$(date +%s)
timeout 20 "$bin/merlodisc" "$media/blue.mpg" >"$work/second.log" 2>&1 || fail "the second start ended with $?"
[ $(( $(date +%s) - begun )) -lt 10 ] || fail "the second start did not end at once"
# The first copy plays on alone, as it was.
as_it_was() {
  ours "$first" || { echo "the first copy died"; return 1; }
  is "long - [1/3]" window_titles
}
expect_nothing_for 1 as_it_was

mkdir -p "$work/elsewhere"
cp "$bin/merlodisc" "$work/elsewhere/merlodisc"
start copy "$work/elsewhere/merlodisc" "$media/green.mpg" "$media/blue.mpg"
wait_for_title "green - [1/2]" || fail "the copy at another path did not start"
shows_title "long - [1/3]" || fail "the first copy's window went"
echo "desktop start: ok"
