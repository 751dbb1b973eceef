#!/usr/bin/env bash
# The main window on a scaled screen, under a real X server.
# On both video paths, with Qt scaling every window by 2: "100%" from the
# popup menu shows the movie at its own size in window units, that is twice
# its pixels on the screen (704 x 576, each coloured quarter 352 x 288), and
# upright. Then, under a window manager, at scale 2 and at scale 1, every
# zoom step keeps every control readable (desktop_hidpi); the placement
# stored at scale 2 comes back at scale 1 with the page at 100%.
XVFB_SCREEN=2560x1600x24
source "$(dirname "$0")/../support/desktop.sh"
program="$bin/../tests/desktop_hidpi"

export QT_SCALE_FACTOR=2
panel=$((109 * 2))
# box SHOT COLOUR: "W H X Y" of the pixels of that colour on the page, from its corner
box() {
  convert "$1" -crop "704x576+$x+$y" +repage -fuzz 30% -fill black +opaque "$2" -trim -format '%w %h %X %Y' info: | tr -d '+'
}
about() { [ $(($1 - $2)) -le 3 ] && [ $(($2 - $1)) -le 3 ]; }
# page_is_twice_the_movie: the page is the movie's size in window units,
# twice its pixels on the screen
page_is_twice_the_movie() {
  local x y w h
  read -r x y w h < <(client_geometry "$main")
  [ "$w $((h - panel))" = "704 576" ] || { echo "the page is ${w}x$((h - panel)) screen pixels"; return 1; }
}
# quarters_at_their_size: on a screenshot taken now, the red quarter is
# 352 x 288 screen pixels at the page's top left, yellow at its bottom right
quarters_at_their_size() {
  local x y w h rw rh rx ry yw yh yx yy
  read -r x y w h < <(client_geometry "$main")
  shot "$path" || { echo "no screenshot"; return 1; }
  read -r rw rh rx ry <<<"$(box "$work/$path.png" red)"
  about "$rw" 352 && about "$rh" 288 || { echo "the red quarter is ${rw}x$rh screen pixels, not 352x288"; return 1; }
  read -r yw yh yx yy <<<"$(box "$work/$path.png" yellow)"
  about "$rx" 0 && about "$ry" 0 && about "$yx" 352 && about "$yy" 288 ||
    { echo "red at $rx,$ry and yellow at $yx,$yy on the page"; return 1; }
}

for path in opengl software; do
  play_quadrants "$path"
  popup 1
  wait_for -t 10 page_is_twice_the_movie
  wait_for -t 15 quarters_at_their_size
  stop "$player"
  echo "scaled screen, $path path: ok"
done
unset QT_SCALE_FACTOR panel

start_window_manager
# A fresh start at scale 2, then one at scale 1 that finds what it stored.
QT_SCALE_FACTOR=2 "$program" zoomSteps neverNarrowerThanItsControls >"$work/scale2.log" 2>&1 \
  || { cat "$work/scale2.log"; fail "at scale 2"; }
grep -q '^Width=' "$XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini" || fail "no placement stored"
QT_SCALE_FACTOR=1 "$program" startsWithThePageOfLastTime zoomSteps neverNarrowerThanItsControls >"$work/scale1.log" 2>&1 \
  || { cat "$work/scale1.log"; fail "at scale 1"; }
echo "controls at every zoom step, scales 2 and 1: ok"
