#!/usr/bin/env bash
# Under a window manager, the keys and clicks a person gives while the next
# movie opens take effect once it is open, in order, as they would on a
# movie that opened at once: V then Z leaves the next movie paused (and it
# stays paused); Z twice leaves it playing; C then a double-click on the
# picture brings the movie before full screen.
with_bus=1
source "$(dirname "$0")/../support/desktop.sh"
start_window_manager

cp "$media/long.mpg" "$work/first 'one'.mpg"
cp "$media/quadrants.mpg" "$work/second, two.mpg"
start_player player "$work/first 'one'.mpg" "$work/second, two.mpg"
main=$(window_of "first 'one' - [1/2]")
wait_for is Playing player status

# stays STATUS: the player stays so (one that came back would be a fault)
stays() { is "$1" player status; }

# V and Z in one go: Z reaches the player while the second movie opens.
keys_to "$main" v z
wait_for_title "second, two - [2/2]" || fail "V did not bring the second movie"
wait_for is Paused player status
expect_nothing_for 1 stays Paused

# Playing again, C, then Z twice while the first movie opens: it plays.
keys_to "$main" z
wait_for is Playing player status
keys_to "$main" c z z
wait_for_title "first 'one' - [1/2]" || fail "C did not bring the first movie"
wait_for is Playing player status
expect_nothing_for 1 stays Playing

# A double-click on the picture while the next movie opens: full screen.
fullscreen_window() {
  local id
  for id in $(root_tree | grep '("merlodisc"' | grep ' 1280x800+0+0' | awk '{print $1}'); do
    viewable "$id" && { echo "$id"; return 0; }
  done
  echo "no window covers the screen"
  return 1
}
read -r x y w h < <(client_geometry "$main")
keys_to "$main" v
xdotool mousemove $((x + w / 2)) $((y + (h - 109) / 2)) click --repeat 2 --delay 80 1
wait_for_title "second, two - [2/2]" || fail "V did not bring the second movie"
wait_for -t 15 fullscreen_window >/dev/null
wait_for is Playing player status
echo "keys while opening: ok"
