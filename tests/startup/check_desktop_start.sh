#!/usr/bin/env bash
# Started as a user would, under a real X server: three clips on the command
# line give the first title and "1/3"; a second start of the same binary ends
# at once and changes nothing; a copy at another path runs beside it.
bin=$1 media=$2
source "$(dirname "$0")/../support/xvfb.sh"

"$bin/merlodisc" "$media/long.mpg" "$media/green.mpg" "$media/blue.mpg" >"$work/first.log" 2>&1 &
pids+=($!)
first=$!
wait_for_title "long - [1/3]"

start=$(date +%s)
timeout 20 "$bin/merlodisc" "$media/blue.mpg" >"$work/second.log" 2>&1
rc=$?
[ "$rc" -eq 0 ] || { echo "second start ended with $rc"; exit 1; }
[ $(( $(date +%s) - start )) -lt 10 ] || { echo "second start did not end at once"; exit 1; }
sleep 1
kill -0 "$first" || { echo "first copy died"; exit 1; }
[ "$(window_titles | grep -c .)" -eq 1 ] || { echo "windows: $(window_titles)"; exit 1; }
wait_for_title "long - [1/3]" 1

mkdir -p "$work/elsewhere"
cp "$bin/merlodisc" "$work/elsewhere/merlodisc"
"$work/elsewhere/merlodisc" "$media/green.mpg" "$media/blue.mpg" >"$work/copy.log" 2>&1 &
pids+=($!)
wait_for_title "green - [1/2]"
wait_for_title "long - [1/3]" 1
echo "desktop start: ok"
