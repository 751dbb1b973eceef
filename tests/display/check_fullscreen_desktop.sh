#!/usr/bin/env bash
# Full screen as the desktop knows it, under a window manager, a private
# session bus and an X screen of two monitors of different sizes: a
# double-click on the picture puts a window named as the player in the
# window manager's full-screen state (_NET_WM_STATE_FULLSCREEN), covering the
# monitor the main window is on; Escape brings the main window back exactly
# where it was. The media interface's Fullscreen reads that state and
# setting it enters and leaves full screen, as the Full box does.
bin=$1 media=$2
source "$(dirname "$0")/../support/privatebus.sh"
XVFB_SCREEN=2304x800x24
source "$(dirname "$0")/../support/xvfb.sh"
# Two monitors: 1280x800 on the left, 1024x768 on the right.
xrandr --setmonitor left 1280/338x800/211+0+0 screen >/dev/null
xrandr --setmonitor right 1024/270x768/203+1280+0 none >/dev/null
start_window_manager

wait_for() {
  for _ in $(seq 300); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "timed out: $*"
}
property() {
  dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.merlodisc /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2 "string:$1" | awk '/variant/{print $NF}'
}
set_fullscreen() {
  dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.merlodisc /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Set string:org.mpris.MediaPlayer2 string:Fullscreen "variant:boolean:$1" >/dev/null
}
is() { [ "$("${@:2}")" = "$1" ]; }
# fullscreen_window: the shown window of the player that the window manager holds full screen
fullscreen_window() {
  local id
  for id in $(xdotool search --onlyvisible --class merlodisc 2>/dev/null); do
    xprop -id "$id" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN && { echo "$id"; return 0; }
  done
  return 1
}
no_fullscreen_window() { ! fullscreen_window; }
name_of() { xprop -id "$1" _NET_WM_NAME | sed -E 's/^[^=]*= "(.*)"$/\1/'; }

# enter_by_double_click: as a person does, on the middle of the picture
enter_by_double_click() {
  local x y w h
  read -r x y w h < <(client_geometry "$main")
  xdotool mousemove $((x + w / 2)) $((y + (h - 109) / 2)) click --repeat 2 --delay 80 1
}
# check_full MONITOR-GEOMETRY: the full-screen window covers that monitor and is named as the player
check_full() {
  wait_for fullscreen_window
  local id got
  id=$(fullscreen_window)
  for _ in $(seq 50); do got=$(client_geometry "$id"); [ "$got" = "$1" ] && break; sleep 0.1; done
  [ "$got" = "$1" ] || fail "the full-screen window is at $got, not over the monitor at $1"
  [ "$(name_of "$id")" = "$(name_of "$main")" ] || fail "the full-screen window is named '$(name_of "$id")', the player '$(name_of "$main")'"
  is true property Fullscreen || fail "Fullscreen reads $(property Fullscreen) in full screen"
}
# check_left PLACE: full screen is gone and the main window is back at PLACE, shown
check_left() {
  wait_for no_fullscreen_window
  is false property Fullscreen || fail "Fullscreen reads $(property Fullscreen) after leaving"
  local got
  for _ in $(seq 50); do got=$(client_geometry "$main"); [ "$got" = "$1" ] && break; sleep 0.1; done
  [ "$got" = "$1" ] || fail "the main window came back at $got, it was at $1"
  xwininfo -id "$main" | grep -q 'Map State: IsViewable' || fail "the main window is not shown"
}

"$bin/merlodisc" "$media/long.mpg" >"$work/player.log" 2>&1 &
player_pid=$!
pids+=("$player_pid")
title="long - [1/1]"
wait_for_title "$title"
main=$(window_id "$title")
wait_for is Playing playerctl -p merlodisc status
is true property CanSetFullscreen || fail "CanSetFullscreen is not true"
is false property Fullscreen || fail "Fullscreen reads $(property Fullscreen) before full screen"

for monitor in "0 0 1280 800" "1280 0 1024 768"; do
  read -r mx my _ _ <<<"$monitor"
  # The user puts the main window on the monitor.
  wmctrl -i -r "$main" -e "0,$((mx + 100)),$((my + 80)),-1,-1"
  sleep 0.5
  place=$(client_geometry "$main")
  [ "${place%% *}" -ge "$mx" ] || fail "the window did not move onto the monitor at $mx: $place"

  enter_by_double_click
  check_full "$monitor"
  # The keys go where a person's would: to the full-screen window.
  xdotool key Escape
  check_left "$place"

  set_fullscreen true
  check_full "$monitor"
  set_fullscreen false
  check_left "$place"
  echo "monitor at $mx,$my: ok"
done

kill "$player_pid"
wait "$player_pid" 2>/dev/null || true
grep -i "sanitizer\|runtime error" "$work/player.log" && fail "sanitizer report"
echo "full screen on the desktop: ok"
