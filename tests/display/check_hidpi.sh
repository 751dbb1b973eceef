#!/usr/bin/env bash
# The main window on a scaled screen, under a real X server.
# On both video paths, with Qt scaling every window by 2: "100%" from the
# popup menu shows the movie at its own size in window units, that is twice
# its pixels on the screen (704 x 576, each coloured quarter 352 x 288), and
# upright. Then, under a window manager, at scale 2 and at scale 1, every
# zoom step keeps every control readable (desktop_hidpi); the placement
# stored at scale 2 comes back at scale 1 with the page at 100%.
bin=$1 media=$2
XVFB_SCREEN=2560x1600x24
source "$(dirname "$0")/../support/xvfb.sh"
source "$(dirname "$0")/videopaths.sh"
program="$bin/../tests/desktop_hidpi"
[ -n "${MERLO_SHOTS:-}" ] && { mkdir -p "$MERLO_SHOTS" 2>/dev/null || unset MERLO_SHOTS; }

export QT_SCALE_FACTOR=2
panel=$((109 * 2))
# box SHOT COLOUR: "W H X Y" of the pixels of that colour on the page, from its corner
box() {
  convert "$1" -crop "704x576+$x+$y" +repage -fuzz 30% -fill black +opaque "$2" -trim -format '%w %h %X %Y' info: | tr -d '+'
}
about() { [ $(($1 - $2)) -le 3 ] && [ $(($2 - $1)) -le 3 ]; }

for path in opengl software; do
  play_quadrants "$path"
  read -r w h x y < <(geometry "$main")
  xdotool mousemove $((x + w / 2)) $((y + (h - panel) / 2)) click 3
  sleep 0.5
  xdotool key 1
  # The page is the movie's size in window units: twice its pixels on the screen.
  for _ in $(seq 50); do
    read -r w h x y < <(geometry "$main")
    [ "$w $((h - panel))" = "704 576" ] && break
    sleep 0.1
  done
  [ "$w $((h - panel))" = "704 576" ] || { echo "$path: page is ${w}x$((h - panel)) screen pixels, not 704x576"; exit 1; }
  sleep 1
  import -window root "$work/shot.png"
  read -r rw rh rx ry <<<"$(box "$work/shot.png" red)"
  if ! { about "$rw" 352 && about "$rh" 288; }; then
    echo "$path: the red quarter is ${rw}x$rh screen pixels, not 352x288"; exit 1
  fi
  # Upright: red at the page's top left, yellow at its bottom right.
  read -r yw yh yx yy <<<"$(box "$work/shot.png" yellow)"
  if ! { about "$rx" 0 && about "$ry" 0 && about "$yx" 352 && about "$yy" 288; }; then
    echo "$path: red at $rx,$ry and yellow at $yx,$yy on the page"; exit 1
  fi
  stop_player "$path"
  echo "scaled screen, $path path: ok"
done
unset QT_SCALE_FACTOR

start_window_manager
# A fresh start at scale 2, then one at scale 1 that finds what it stored.
QT_SCALE_FACTOR=2 "$program" zoomSteps neverNarrowerThanItsControls >"$work/scale2.log" 2>&1 \
  || { cat "$work/scale2.log"; exit 1; }
grep -q '^Width=' "$XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini" || { echo "no placement stored"; exit 1; }
QT_SCALE_FACTOR=1 "$program" startsWithThePageOfLastTime zoomSteps neverNarrowerThanItsControls >"$work/scale1.log" 2>&1 \
  || { cat "$work/scale1.log"; exit 1; }
echo "controls at every zoom step, scales 2 and 1: ok"
