#!/usr/bin/env bash
# Under a window manager, the track bar has the keyboard after Play: on a
# movie without entry points Page Down moves it toward the end and Page Up
# toward the start, as on the track bar the player was designed with.
with_bus=1
source "$(dirname "$0")/../support/desktop.sh"
start_window_manager

start_player player "$media/long.mpg"
main=$(window_of "long - [1/1]")
wait_for is Playing player status
player position 15
player pause
wait_for is Paused player status

position() { player position || echo -1; }
# moved_from SECONDS DIRECTION: the position lies beyond SECONDS that way
moved_from() {
  local now
  now=$(position)
  awk -v n="$now" -v w="$1" -v d="$2" 'BEGIN { exit !(d == "on" ? n > w + 0.5 : n >= 0 && n < w - 0.5) }' && return 0
  echo "the position is $now"
  return 1
}
at=$(position)
keys_to "$main" Next
wait_for moved_from "$at" on || fail "Page Down did not move the track bar toward the end"
at=$(position)
keys_to "$main" Prior
wait_for moved_from "$at" back || fail "Page Up did not move the track bar toward the start"
echo "track bar page keys: ok"
