#!/usr/bin/env bash
# Full screen as the desktop knows it, under a window manager, a private
# session bus and an X screen of two monitors of different sizes: a
# double-click on the picture puts a window named as the player in the
# window manager's full-screen state (_NET_WM_STATE_FULLSCREEN), covering the
# monitor the main window is on; Escape brings the main window back exactly
# where it was. The media interface's Fullscreen reads that state and
# setting it enters and leaves full screen, as the Full box does.
with_bus=1
XVFB_SCREEN=2304x800x24
source "$(dirname "$0")/../support/desktop.sh"
# Two monitors: 1280x800 on the left, 1024x768 on the right.
xrandr --setmonitor left 1280/338x800/211+0+0 screen >/dev/null
xrandr --setmonitor right 1024/270x768/203+1280+0 none >/dev/null
start_window_manager

property() {
  dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.merlodisc /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2 "string:$1" | awk '/variant/{print $NF}'
}
set_fullscreen() {
  dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.merlodisc /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Set string:org.mpris.MediaPlayer2 string:Fullscreen "variant:boolean:$1" >/dev/null
}
# fullscreen_window: the shown window of the player that the window manager holds full screen
fullscreen_window() {
  local id
  for id in $(xdotool search --onlyvisible --class merlodisc 2>/dev/null); do
    xprop -id "$id" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN && { echo "$id"; return 0; }
  done
  echo "no window in the full-screen state"
  return 1
}
no_fullscreen_window() { ! fullscreen_window >/dev/null || { echo "a window is in the full-screen state"; return 1; }; }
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
  local id
  id=$(fullscreen_window)
  wait_for -t 5 geometry_is "$id" "$1"
  [ "$(name_of "$id")" = "$(name_of "$main")" ] || fail "the full-screen window is named '$(name_of "$id")', the player '$(name_of "$main")'"
  is true property Fullscreen || fail "Fullscreen reads $(property Fullscreen) in full screen"
}
# check_left PLACE: full screen is gone and the main window is back at PLACE, shown
check_left() {
  wait_for no_fullscreen_window
  is false property Fullscreen || fail "Fullscreen reads $(property Fullscreen) after leaving"
  wait_for -t 5 geometry_is "$main" "$1"
  viewable "$main" || fail "the main window is not shown"
}

start_player player "$media/long.mpg"
player_pid=$started
title="long - [1/1]"
wait_for_title "$title" || fail "the player did not start"
main=$(window_id "$title")
wait_for is Playing playerctl -p merlodisc status
is true property CanSetFullscreen || fail "CanSetFullscreen is not true"
is false property Fullscreen || fail "Fullscreen reads $(property Fullscreen) before full screen"

for monitor in "0 0 1280 800" "1280 0 1024 768"; do
  read -r mx my _ _ <<<"$monitor"
  # The user puts the main window on the monitor.
  wmctrl -i -r "$main" -e "0,$((mx + 100)),$((my + 80)),-1,-1"
  on_the_monitor() { local x; x=$(client_geometry "$main" | cut -d' ' -f1); [ "$x" -ge "$mx" ] || { echo "the window is at $x"; return 1; }; }
  wait_for -t 10 on_the_monitor
  place=$(client_geometry "$main")

  enter_by_double_click
  check_full "$monitor"
  # The keys go where a person's would: to the full-screen window, once the
  # window manager has handed it the keyboard.
  wait_for -t 10 is_active "$(fullscreen_window)"
  xdotool key Escape
  check_left "$place"

  set_fullscreen true
  check_full "$monitor"
  set_fullscreen false
  check_left "$place"
  echo "monitor at $mx,$my: ok"
done

stop "$player_pid"
echo "full screen on the desktop: ok"
