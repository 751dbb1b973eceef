#!/usr/bin/env bash
# Under a window manager, on both video paths: with On top ticked, full
# screen shows the picture at every entry, not only the first (the desktop's
# full-screen window is made anew when "stays on top" changes, without the
# video's own window in it); a scale command between the entries and On top
# unticked again keep it so.
source "$(dirname "$0")/../support/desktop.sh"
start_window_manager

# fullscreen_window: the shown window of the player that covers the screen
fullscreen_window() {
  local id
  for id in $(root_tree | grep '("merlodisc"' | grep ' 1280x800+0+0' | awk '{print $1}'); do
    viewable "$id" && { echo "$id"; return 0; }
  done
  echo "no window covers the screen"
  return 1
}
windowed() { ! fullscreen_window >/dev/null || { echo "a window still covers the screen"; return 1; }; }
full_upright() {
  shot "$path-full" || { echo "no screenshot"; return 1; }
  upright_in "$work/$path-full.png" 0 0 1280 800
}
# into_full_screen ROUND: a double-click on the picture, and the picture full screen
into_full_screen() {
  local x y w h
  read -r x y w h < <(client_geometry "$main")
  xdotool mousemove $((x + w / 2)) $((y + (h - 109) / 2)) click --repeat 2 --delay 80 1
  wait_for -t 15 fullscreen_window >/dev/null
  wait_for -t 15 full_upright || fail "$path path, entry $1: the full screen shows no picture"
}
out_of_full_screen() {
  keys_to "$(fullscreen_window)" Escape
  wait_for -t 15 windowed
  wait_for -t 15 page_shows_quadrants || fail "$path path, after entry $1: the page shows no picture"
}

for path in ${MERLO_VIDEO_PATHS:-opengl software}; do
  play_quadrants "$path"
  keys_to "$main" alt+o
  for round in 1 2 3; do
    into_full_screen "$round"
    out_of_full_screen "$round"
    case $round in
      1) popup 1 ;;               # 100%
      2) keys_to "$main" alt+o ;; # On top unticked
    esac
  done
  into_full_screen 4
  out_of_full_screen 4
  stop "$player"
  echo "full screen on top, $path path: ok"
done
