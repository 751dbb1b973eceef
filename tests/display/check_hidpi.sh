#!/usr/bin/env bash
# Under a real X server with Qt scaling every window by 2 (a HiDPI screen), on
# both video paths: "100%" from the popup menu shows the movie at its own size
# in the screen's pixels (352 x 288, so each coloured quarter 176 x 144), not
# at twice that, and upright.
bin=$1 media=$2
source "$(dirname "$0")/../support/xvfb.sh"
source "$(dirname "$0")/videopaths.sh"
export QT_SCALE_FACTOR=2
panel=$((109 * 2))

# box SHOT COLOUR: "W H X Y" of the pixels of that colour on the page, from its corner
box() {
  convert "$1" -crop "352x288+$x+$y" +repage -fuzz 30% -fill black +opaque "$2" -trim -format '%w %h %X %Y' info: | tr -d '+'
}
about() { [ $(($1 - $2)) -le 3 ] && [ $(($2 - $1)) -le 3 ]; }

for path in opengl software; do
  play_quadrants "$path"
  read -r w h x y < <(geometry "$main")
  xdotool mousemove $((x + w / 2)) $((y + (h - panel) / 2)) click 3
  sleep 0.5
  xdotool key 1
  # The page is the movie's own size in the screen's pixels.
  for _ in $(seq 50); do
    read -r w h x y < <(geometry "$main")
    [ "$w $((h - panel))" = "352 288" ] && break
    sleep 0.1
  done
  [ "$w $((h - panel))" = "352 288" ] || { echo "$path: page is ${w}x$((h - panel)) screen pixels, not 352x288"; exit 1; }
  sleep 1
  import -window root "$work/shot.png"
  read -r rw rh rx ry <<<"$(box "$work/shot.png" red)"
  if ! { about "$rw" 176 && about "$rh" 144; }; then
    echo "$path: the red quarter is ${rw}x$rh screen pixels, not 176x144"; exit 1
  fi
  # Upright: red at the page's top left, yellow at its bottom right.
  read -r yw yh yx yy <<<"$(box "$work/shot.png" yellow)"
  if ! { about "$rx" 0 && about "$ry" 0 && about "$yx" 176 && about "$yy" 144; }; then
    echo "$path: red at $rx,$ry and yellow at $yx,$yy on the page"; exit 1
  fi
  stop_player "$path"
  echo "scaled screen, $path path: ok"
done
