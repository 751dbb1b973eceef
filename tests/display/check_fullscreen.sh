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
# A screenshot of each state is kept for a person to look at.
bin=$1 media=$2
source "$(dirname "$0")/../support/xvfb.sh"
source "$(dirname "$0")/videopaths.sh"
# MERLO_SHOTS names a folder that keeps the screenshots for a look afterwards.
shots=${MERLO_SHOTS:-}
[ -n "$shots" ] && { mkdir -p "$shots" 2>/dev/null || shots=""; }

# popup ITEM-KEY: right-click the middle of the Movie page, then the item's accelerator
popup() {
  read -r w h x y < <(geometry "$main")
  xdotool mousemove $((x + w / 2)) $((y + (h - 109) / 2)) click 3
  sleep 0.5
  xdotool key "$1"
  sleep 1
}
expect_size() {
  local want="$1 $2" got
  for _ in $(seq 50); do
    got=$(geometry "$main" | cut -d' ' -f1,2)
    [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  echo "$path: window is $got, expected $want" >&2
  exit 1
}
# fullscreen_window: how many shown windows of the player cover the screen
fullscreen_window() {
  local n=0 id
  for id in $(xwininfo -root -tree | grep '("merlodisc"' | grep ' 1280x800+0+0' | awk '{print $1}'); do
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' && n=$((n + 1))
  done
  echo "$n"
}
# rgb SHOT X Y: the colour of one pixel, "R G B"
rgb() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:
}
near() { [ $(($1 - $2)) -le 70 ] && [ $(($2 - $1)) -le 70 ]; }
# upright NAME X Y W H: a screenshot shows the clip upright in that area:
# red top left, lime top right, blue bottom left, yellow bottom right.
upright() {
  local name=$1 x=$2 y=$3 w=$4 h=$5 r g b
  import -window root "$work/$name.png" 2>/dev/null
  [ -n "$shots" ] && cp "$work/$name.png" "$shots/fullscreen-$path-$name.png" 2>/dev/null || true
  for corner in "1 1 255 0 0 top-left" "3 1 0 255 0 top-right" "1 3 0 0 255 bottom-left" "3 3 255 255 0 bottom-right"; do
    read -r cx cy wr wg wb label <<<"$corner"
    read -r r g b <<<"$(rgb "$work/$name.png" $((x + w * cx / 4)) $((y + h * cy / 4)))"
    if ! { near "$r" "$wr" && near "$g" "$wg" && near "$b" "$wb"; }; then
      echo "$path, $name: the $label quarter shows $r $g $b, not $wr $wg $wb (upside down or mirrored?)" >&2
      exit 1
    fi
  done
}
# page_upright NAME: the picture on the Movie page (the window less its 109-pixel panel)
page_upright() {
  local w h x y
  read -r w h x y < <(geometry "$main")
  sleep 1
  upright "$1" "$x" "$y" "$w" $((h - 109))
}

# shm_pictures: how many shared memory segments of the player hold a picture
# of the page's 352 x 288 (the pictures it puts into its video window)
shm_pictures() {
  local ids
  ids=$(ipcs -m -p | awk -v p="$player" '$3 == p {print $1}')
  [ -n "$ids" ] || { echo 0; return; }
  ipcs -m | awk -v ids=" $(echo $ids) " 'index(ids, " " $2 " ") && $5 == 352 * 4 * 288 {n++} END {print n + 0}'
}
# shm_left: how many segments the player made are still there
shm_left() { ipcs -m -p | awk -v p="$1" '$3 == p {n++} END {print n + 0}'; }
# shm_gone PID: waits for the segments of an ended player to go (the server
# lets go of them once it has seen the connection close)
shm_gone() {
  for _ in $(seq 50); do [ "$(shm_left "$1")" -eq 0 ] && return 0; sleep 0.1; done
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
  [ "$path" = opengl ] && [ "$gl" = no ] && { echo "the OpenGL path loaded no GL driver"; exit 1; }
  [ "$path" = software ] && [ "$gl" = yes ] && { echo "the CPU path loaded a GL driver"; exit 1; }

  popup 1   # 100%: the page takes the movie's own 352 x 288
  expect_size 352 $((288 + 109))
  page_upright scale-100
  if [ "$path" = software ]; then
    shared=$(shm_pictures)
    if [ "$shm" = yes ] && [ "$shared" -eq 0 ]; then echo "the CPU path puts no picture through shared memory"; exit 1; fi
    if [ "$shm" = no ] && [ "$shared" -ne 0 ]; then echo "shared memory without the server's extension"; exit 1; fi
  fi

  popup 2   # 200%: the page becomes 704 x 576, the bottom panel keeps its 109
  expect_size 704 $((576 + 109))
  page_upright scale-200

  popup 5   # 50%: the page keeps the controls' width, the picture 176 x 144 in its middle
  for _ in $(seq 50); do
    read -r w h x y < <(geometry "$main")
    [ "$h" = $((144 + 109)) ] && break
    sleep 0.1
  done
  [ "$h" = $((144 + 109)) ] && [ "$w" -gt 176 ] || { echo "$path: at 50% the window is ${w}x$h" >&2; exit 1; }
  sleep 1
  upright scale-50 $((x + (w - 176) / 2)) "$y" 176 144

  popup 1   # back to 100% for a page large enough to double-click
  expect_size 352 $((288 + 109))
  read -r w h x y < <(geometry "$main")
  xdotool mousemove $((x + w / 2)) $((y + 144)) click --repeat 2 --delay 80 1
  for _ in $(seq 50); do [ "$(fullscreen_window)" -ge 1 ] && break; sleep 0.1; done
  [ "$(fullscreen_window)" -ge 1 ] || { echo "no window covers the screen"; xwininfo -root -tree | grep merlodisc; exit 1; }
  sleep 1
  upright fullscreen 0 0 1280 800

  xdotool key Escape
  for _ in $(seq 50); do [ "$(fullscreen_window)" -eq 0 ] && break; sleep 0.1; done
  [ "$(fullscreen_window)" -eq 0 ] || { echo "Escape did not leave full screen"; exit 1; }
  expect_size 352 $((288 + 109))
  page_upright after-escape

  gone=$player
  stop_player "$path"
  shm_gone "$gone" || { echo "$path: shared memory left after the player ended"; exit 1; }
  echo "full screen, $path path: ok"
done

# Nor when it is killed: the memory goes with the last side that holds it.
if [ "$shm" = yes ] && [[ " ${MERLO_VIDEO_PATHS:-software} " = *" software "* ]]; then
  path=software
  play_quadrants software
  popup 1
  expect_size 352 $((288 + 109))
  for _ in $(seq 50); do [ "$(shm_pictures)" -gt 0 ] && break; sleep 0.1; done
  [ "$(shm_pictures)" -gt 0 ] || { echo "the CPU path puts no picture through shared memory"; exit 1; }
  gone=$player
  kill -KILL "$player"
  wait "$player" 2>/dev/null || true
  shm_gone "$gone" || { echo "shared memory left after the player was killed"; exit 1; }
  echo "shared memory after a killed player: none left"
fi
