#!/usr/bin/env bash
# Files dragged from another program onto the player's window, over the X
# drag-and-drop protocol: a web address is refused and changes nothing; local
# files (a blank and a byte that is not UTF-8 in a name) replace the list and play.
with_bus=1
source "$(dirname "$0")/../support/desktop.sh"

mkdir -p "$work/drop here"
cp "$media/green.mpg" "$work/drop here/first clip.mpg"
cp "$media/blue.mpg" "$work/drop here/caf"$'\xe9'" 2.mpg"

start_player player "$media/long.mpg"
wait_for_title "long - [1/1]" || fail "the player did not start"
main=$(window_id "long - [1/1]")
xdotool windowmove --sync "$main" 400 200

# drag SOURCE-ARGS...: presses on a fresh source window, moves onto the player
# in steps (the protocol needs motion), releases once the player has answered
# (for files, once it takes them); drag.log tells what the source saw.
# The source stays up: the target fetches the data after the drop.
drag() {
  rm -f "$work/drag.log"
  start drag "$bin/merlo-dragsource" "$@"
  source_pid=$started
  wait_for has_window "drag source"
  xdotool windowmove --sync "$(window_id "drag source")" 0 0
  xdotool mousemove --sync 60 60 mousedown 1
  # A hand's pace: each step is a motion the protocol passes on.
  for p in 100 200 300 400 500 560 580; do xdotool mousemove --sync "$p" $((p / 2 + 60)); sleep 0.1; done
  xdotool mousemove --sync 580 330
  if [ "${1#/}" != "$1" ]; then
    wait_for grep -q taken "$work/drag.log"
  else
    # A refusal is no answer to wait for: the target says nothing new.
    sleep 0.3
  fi
  xdotool mouseup 1
  wait_for grep -qE 'dropped|refused' "$work/drag.log"
}

drag https://example.org/film.mpg
grep -qx refused "$work/drag.log" || fail "a web address was taken: $(cat "$work/drag.log")"
expect_nothing_for 1 shows_title "long - [1/1]"
stop "$source_pid"

drag "$work/drop here/first clip.mpg" "$work/drop here/caf"$'\xe9'" 2.mpg"
grep -qx dropped "$work/drag.log" || fail "the drop was refused: $(cat "$work/drag.log")"
wait_for_title "first clip - [1/2]" || fail "the dropped files did not replace the list"
wait_for is Playing player status
echo "drag and drop: ok"
