#!/usr/bin/env bash
# Under a real X server with a window manager: a window the user moved comes
# back at the same place after ten restarts; closed maximised, it comes back
# maximised and un-maximises to where the user put it; a placement from a
# bigger screen (or a scale factor of 2) is brought back onto the screen.
bin=$1 media=$2
source "$(dirname "$0")/../support/xvfb.sh"
start_window_manager
title="Video CD Player"
ini="$XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini"

# start: runs the player and waits for its window; sets $pid and $id
start() {
  "$bin/merlodisc" >>"$work/run.log" 2>&1 &
  pid=$!
  pids+=($pid)
  wait_for_title "$title" 30
  id=$(window_id "$title")
  [ -n "$id" ] || { echo "no window id"; exit 1; }
  sleep 0.5   # the window manager's placement settles
}
# finish: closes the window as the user would and waits for the end
finish() {
  wmctrl -i -c "$id"
  wait_for_exit "$pid" 30 || { echo "the player did not end on close"; cat "$work/run.log"; exit 1; }
}
maximized() { xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT; }

start
wmctrl -i -r "$id" -e 0,211,157,-1,-1
sleep 1
placed=$(client_geometry "$id")
finish
for i in $(seq 10); do
  start
  got=$(client_geometry "$id")
  [ "$got" = "$placed" ] || { echo "restart $i: window at $got, the user put it at $placed"; exit 1; }
  finish
done

start
wmctrl -i -r "$id" -b add,maximized_vert,maximized_horz
for _ in $(seq 50); do maximized && break; sleep 0.1; done
maximized || { echo "the window did not maximise"; exit 1; }
sleep 0.5
finish
grep -q '^Left=-1' "$ini" && { echo "closed maximised, the normal placement was lost:"; cat "$ini"; exit 1; }
start
for _ in $(seq 50); do maximized && break; sleep 0.1; done
maximized || { echo "the window did not come back maximised"; exit 1; }
wmctrl -i -r "$id" -b remove,maximized_vert,maximized_horz
sleep 1
got=$(client_geometry "$id")
[ "$got" = "$placed" ] || { echo "un-maximised at $got, the user put it at $placed"; exit 1; }
finish

# A placement the screen cannot show, at scale 1 and at scale 2, and the
# designed place at scale 2: the whole window is on the 1280x800 screen.
for scale in 1 2 designed; do
  if [ "$scale" = designed ]; then
    rm -f "$ini"; scale=2
  else
    printf '[Main]\nLeft=1100\nTop=700\nWidth=364\nHeight=411\nMaximized=false\n' >"$ini"
  fi
  QT_SCALE_FACTOR=$scale start
  read -r x y w h < <(client_geometry "$id")
  if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt 1280 ] || [ $((y + h)) -gt 800 ]; then
    echo "scale $scale: window at $x,$y ${w}x$h is not on the 1280x800 screen"; exit 1
  fi
  finish
done
echo "placement: ok"
