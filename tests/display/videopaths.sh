# Sourced by the display's desktop checks, after the Xvfb support.
# geometry WINDOW: "W H X Y" of an X window
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print w, h, x, y}'
}

# play_quadrants PATH: starts the player on the quadrant clip on that video
# path (opengl or software); sets player (its process) and main (its window).
play_quadrants() {
  if [ "$1" = software ]; then export MERLO_VIDEO_RENDER=software; else unset MERLO_VIDEO_RENDER; fi
  "$bin/merlodisc" "$media/quadrants.mpg" >"$work/player-$1.log" 2>&1 &
  player=$!
  pids+=("$player")
  wait_for_title "quadrants - [1/1]"
  main=$(xwininfo -root -tree | grep -F '"quadrants - [1/1]": ("merlodisc"' | awk '{print $1; exit}')
  [ -n "$main" ] || { echo "main window not found"; exit 1; }
  sleep 1
}

# stop_player PATH: ends it, and fails on a sanitizer report in its output
stop_player() {
  kill "$player"
  wait "$player" 2>/dev/null || true
  if grep -i "sanitizer\|runtime error" "$work/player-$1.log"; then echo "sanitizer report"; exit 1; fi
}
