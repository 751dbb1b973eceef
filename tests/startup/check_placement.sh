#!/usr/bin/env bash
# Under a real X server with a window manager: a window the user moved comes
# back at the same place after ten restarts; closed maximised, it comes back
# maximised and un-maximises to where the user put it; a placement from a
# bigger screen (or a scale factor of 2) is brought back onto the screen.
source "$(dirname "$0")/../support/desktop.sh"
start_window_manager
title="Video CD Player"
ini="$XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini"

# open_window: runs the player and waits for its window; sets $pid and $id
open_window() {
  start_player run
  pid=$started
  wait_for_title "$title" 30 || fail "the player showed no window"
  id=$(window_id "$title")
}
# finish: closes the window as the user would and waits for the end
finish() {
  wmctrl -i -c "$id"
  wait_for_exit "$pid" 30 || fail "the player did not end on close"
}
maximized() { xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT || { echo "not maximised"; return 1; }; }
moved() { [ "$(client_geometry "$id")" != "$1" ] || { echo "still at $1"; return 1; }; }
# on_the_screen: the whole window is on the 1280x800 screen
on_the_screen() {
  local x y w h
  read -r x y w h < <(client_geometry "$id")
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1280 ] && [ $((y + h)) -le 800 ] && return 0
  echo "the window is at $x,$y ${w}x$h"
  return 1
}

open_window
first=$(client_geometry "$id")
wmctrl -i -r "$id" -e 0,211,157,-1,-1
wait_for -t 10 moved "$first"
placed=$(client_geometry "$id")
finish
for i in $(seq 10); do
  open_window
  poll 10 geometry_is "$id" "$placed" || fail "restart $i: window at $seen, the user put it at $placed"
  finish
done

open_window
wmctrl -i -r "$id" -b add,maximized_vert,maximized_horz
# The window manager tells the window its new state before it passes on the close.
wait_for -t 10 maximized
finish
grep -q '^Left=-1' "$ini" && fail "closed maximised, the normal placement was lost: $(cat "$ini")"
open_window
wait_for -t 10 maximized
wmctrl -i -r "$id" -b remove,maximized_vert,maximized_horz
poll 10 geometry_is "$id" "$placed" || fail "un-maximised at $seen, the user put it at $placed"
finish

# A placement the screen cannot show, at scale 1 and at scale 2, and the
# designed place at scale 2: the whole window is on the 1280x800 screen.
for scale in 1 2 designed; do
  if [ "$scale" = designed ]; then
    rm -f "$ini"; scale=2
  else
    printf '[Main]\nLeft=1100\nTop=700\nWidth=364\nHeight=411\nMaximized=false\n' >"$ini"
  fi
  QT_SCALE_FACTOR=$scale open_window
  poll 10 on_the_screen || fail "scale $scale: $seen, not on the 1280x800 screen"
  finish
done
echo "placement: ok"
