#!/usr/bin/env bash
# Every argument is a movie, a list or "/play": arguments that Qt would take
# for its own ("-platform NAME", "-reverse") are movies like any other.
bin=$1 media=$2
source "$(dirname "$0")/../support/xvfb.sh"
cd "$work"

# Qt would look for a platform named after the movie and abort.
"$bin/merlodisc" -platform "$media/red.mpg" >"$work/platform.log" 2>&1 &
pids+=($!)
platform=$!
wait_for_title "red - [2/2]" 30 || { cat "$work/platform.log"; exit 1; }
stop_job "$platform"

# "-reverse" would mirror the window; "./-reverse" names the same (missing)
# movie without looking like a switch. Both windows must look the same.
shoot() {
  "$bin/merlodisc" "$1" "$work/none.mpg" >"$work/$2.log" 2>&1 &
  local pid=$!
  pids+=($pid)
  wait_for_title "none - [2/2]" 30 || { cat "$work/$2.log"; exit 1; }
  sleep 1
  import -window "$(window_id 'none - [2/2]')" "$work/$2.png"
  stop_job "$pid"
}
shoot -reverse switch
shoot ./-reverse plain
diff=$(compare -metric AE "$work/switch.png" "$work/plain.png" null: 2>&1 || true)
[ "$diff" = "0" ] || { echo "\"-reverse\" changed the window ($diff pixels differ)"; exit 1; }
echo "qt arguments: ok"
