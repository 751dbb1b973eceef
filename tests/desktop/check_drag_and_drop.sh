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

drag https://example.org/film.mpg
grep -qx refused "$work/drag.log" || fail "a web address was taken: $(cat "$work/drag.log")"
expect_nothing_for 1 shows_title "long - [1/1]"
stop "$drag_source"

drag "$work/drop here/first clip.mpg" "$work/drop here/caf"$'\xe9'" 2.mpg"
grep -qx dropped "$work/drag.log" || fail "the drop was refused: $(cat "$work/drag.log")"
wait_for_title "first clip - [1/2]" || fail "the dropped files did not replace the list"
wait_for is Playing player status
echo "drag and drop: ok"
