#!/usr/bin/env bash
# Files dragged from another program onto the player's window, over the X
# drag-and-drop protocol: a web address is refused and changes nothing; local
# files (a blank and a byte that is not UTF-8 in a name) replace the list and play.
bin=$1 media=$2
source "$(dirname "$0")/../support/privatebus.sh"
source "$(dirname "$0")/../support/xvfb.sh"

mkdir -p "$work/drop here"
cp "$media/green.mpg" "$work/drop here/first clip.mpg"
cp "$media/blue.mpg" "$work/drop here/caf"$'\xe9'" 2.mpg"

"$bin/merlodisc" "$media/long.mpg" >"$work/player.log" 2>&1 &
pids+=($!)
wait_for_title "long - [1/1]"
main=$(window_id "long - [1/1]")
xdotool windowmove --sync "$main" 400 200

# drag SOURCE-ARGS...: presses on a fresh source window, moves onto the player
# in steps (the protocol needs motion), releases; drag.log tells what the source saw.
# The source stays up: the target fetches the data after the drop.
drag() {
  "$bin/merlo-dragsource" "$@" >"$work/drag.log" 2>&1 &
  source_pid=$!
  pids+=($source_pid)
  local win=""
  for _ in $(seq 100); do win=$(window_id "drag source"); [ -n "$win" ] && break; sleep 0.1; done
  [ -n "$win" ] || fail "no drag source window"
  xdotool windowmove --sync "$win" 0 0
  xdotool mousemove --sync 60 60 mousedown 1
  for p in 100 200 300 400 500 560 580; do xdotool mousemove --sync "$p" $((p / 2 + 60)); sleep 0.1; done
  xdotool mousemove --sync 580 330; sleep 0.3
  xdotool mouseup 1
  for _ in $(seq 100); do grep -qE 'dropped|refused' "$work/drag.log" && break; sleep 0.1; done
}

drag https://example.org/film.mpg
[ "$(cat "$work/drag.log")" = refused ] || fail "a web address was taken: $(cat "$work/drag.log")"
sleep 0.5
wait_for_title "long - [1/1]" 1
stop_job "$source_pid"

drag "$work/drop here/first clip.mpg" "$work/drop here/caf"$'\xe9'" 2.mpg"
[ "$(cat "$work/drag.log")" = dropped ] || fail "the drop was refused: $(cat "$work/drag.log")"
wait_for_title "first clip - [1/2]"
for _ in $(seq 300); do [ "$(playerctl -p merlodisc status 2>/dev/null)" = Playing ] && break; sleep 0.1; done
[ "$(playerctl -p merlodisc status 2>/dev/null)" = Playing ] || fail "not playing after the drop"
echo "drag and drop: ok"
