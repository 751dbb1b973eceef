#!/usr/bin/env bash
# Under a real X server, on both video paths (OpenGL, which Mesa's llvmpipe
# gives under Xvfb, and the CPU path): while a clip with four differently
# coloured quadrants plays, the picture stands upright and unmirrored on the
# Movie page at 100%, after the popup menu resizes the window to 200% and 50%
# (there the page keeps the width of the controls, the picture in its middle),
# full screen after a double-click, and back on the page after Escape.
# On a server with shared memory the CPU path puts its pictures through it, and
# no segment outlives the player, even one killed; MERLO_XVFB_ARGS and
# MERLO_VIDEO_PATHS run the same on a server without it (check_noshm.sh).
# With MERLO_SHOTS, a screenshot of each state is kept for a person to look at.
source "$(dirname "$0")/../support/desktop.sh"

# size_is W H: the main window's client area has that size; else its size is told
size_is() {
  local got
  got=$(client_geometry "$main" | cut -d' ' -f3,4)
  [ "$got" = "$1 $2" ] && return 0
  echo "the window is $got"
  return 1
}
# shows_upright NAME X Y W H: a screenshot, taken now, shows the clip upright in that area
shows_upright() {
  shot "$path-$1" || { echo "no screenshot"; return 1; }
  upright_in "$work/$path-$1.png" "${@:2}"
}
# page_upright NAME: the picture on the Movie page (the window less its 109-pixel panel)
page_upright() {
  local x y w h
  read -r x y w h < <(client_geometry "$main")
  shows_upright "$1" "$x" "$y" "$w" $((h - 109))
}
# fifty_percent: the page keeps the controls' width, the picture 176 x 144 in its middle, upright
fifty_percent() {
  local x y w h
  read -r x y w h < <(client_geometry "$main")
  [ "$h" = $((144 + 109)) ] && [ "$w" -gt 176 ] || { echo "the window is ${w}x$h"; return 1; }
  shows_upright scale-50 $((x + (w - 176) / 2)) "$y" 176 144
}
# fullscreen_windows: the shown windows of the player that cover the screen
fullscreen_windows() {
  local id
  for id in $(xwininfo -root -tree | grep '("merlodisc"' | grep ' 1280x800+0+0' | awk '{print $1}'); do
    viewable "$id" && echo "$id"
  done
  return 0
}
full_screen() { [ -n "$(fullscreen_windows)" ] || { echo "no window covers the screen"; return 1; }; }
windowed() { [ -z "$(fullscreen_windows)" ] || { echo "a window still covers the screen"; return 1; }; }

# shm_pictures: how many shared memory segments of the player hold a picture
# of the page's 352 x 288 (the pictures it puts into its video window)
shm_pictures() {
  local ids
  ids=$(ipcs -m -p | awk -v p="$player" '$3 == p {print $1}')
  [ -n "$ids" ] || { echo 0; return; }
  ipcs -m | awk -v ids=" $(echo $ids) " 'index(ids, " " $2 " ") && $5 == 352 * 4 * 288 {n++} END {print n + 0}'
}
shm_in_use() { [ "$(shm_pictures)" -gt 0 ] || { echo "no picture segment"; return 1; }; }
# shm_gone PID: the segments of an ended player are gone (the server lets
# go of them once it has seen the connection close)
shm_gone() {
  ipcs -m -p | awk -v p="$1" '$3 == p {n++} END {exit n > 0}' && return 0
  ipcs -m -p
  return 1
}
# The server may go without shared memory (one on another machine does):
# the CPU path then sends its pictures through the connection.
extensions=$(xdpyinfo -queryExtensions)
if grep -q 'MIT-SHM' <<<"$extensions"; then shm=yes; else shm=no; fi
echo "the server shares memory: $shm"

for path in ${MERLO_VIDEO_PATHS:-opengl software}; do
  play_quadrants "$path"
  # The path asked for is the one taken: only the OpenGL path loads a GL driver.
  if grep -q '/dri/' "/proc/$player/maps"; then gl=yes; else gl=no; fi
  [ "$path" = opengl ] && [ "$gl" = no ] && fail "the OpenGL path loaded no GL driver"
  [ "$path" = software ] && [ "$gl" = yes ] && fail "the CPU path loaded a GL driver"

  popup 1   # 100%: the page takes the movie's own 352 x 288
  wait_for -t 10 size_is 352 $((288 + 109))
  wait_for -t 15 page_upright scale-100
  if [ "$path" = software ]; then
    if [ "$shm" = yes ]; then
      wait_for -t 10 shm_in_use
    elif [ "$(shm_pictures)" -ne 0 ]; then
      fail "shared memory without the server's extension"
    fi
  fi

  popup 2   # 200%: the page becomes 704 x 576, the bottom panel keeps its 109
  wait_for -t 10 size_is 704 $((576 + 109))
  wait_for -t 15 page_upright scale-200

  popup 5   # 50%: the page keeps the controls' width, the picture 176 x 144 in its middle
  wait_for -t 15 fifty_percent

  popup 1   # back to 100% for a page large enough to double-click
  wait_for -t 10 size_is 352 $((288 + 109))
  read -r x y w h < <(client_geometry "$main")
  xdotool mousemove $((x + w / 2)) $((y + 144)) click --repeat 2 --delay 80 1
  wait_for -t 10 full_screen
  wait_for -t 15 shows_upright fullscreen 0 0 1280 800

  keys_to "$(fullscreen_windows | head -n 1)" Escape
  wait_for -t 10 windowed
  wait_for -t 10 size_is 352 $((288 + 109))
  wait_for -t 15 page_upright after-escape

  gone=$player
  stop "$player"
  wait_for -t 5 shm_gone "$gone"
  echo "full screen, $path path: ok"
done

# Nor when it is killed: the memory goes with the last side that holds it.
if [ "$shm" = yes ] && [[ " ${MERLO_VIDEO_PATHS:-software} " = *" software "* ]]; then
  path=software
  play_quadrants software
  popup 1
  wait_for -t 10 size_is 352 $((288 + 109))
  wait_for -t 10 shm_in_use
  gone=$player
  kill -KILL "$player"
  wait "$player" 2>/dev/null || true
  wait_for -t 5 shm_gone "$gone"
  echo "shared memory after a killed player: none left"
fi
