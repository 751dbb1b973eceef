#!/usr/bin/env bash
# Every argument is a movie, a list or "/play": arguments that Qt would take
# for its own ("-platform NAME", "-reverse") are movies like any other.
source "$(dirname "$0")/../support/desktop.sh"
cd "$work"

# Qt would look for a platform named after the movie and abort.
start_player platform -platform "$media/red.mpg"
platform=$started
wait_for_title "red - [2/2]" 30 || fail "\"-platform\" was taken as Qt's"
stop "$platform"

# "-reverse" would mirror the window; "./-reverse" names the same (missing)
# movie without looking like a switch. Both windows must look the same.
# drawn NAME ID: the window is drawn: a screenshot of it has its controls'
# colours and is the same as the one before it
drawn() {
  [ -f "$work/$1.png" ] && mv "$work/$1.png" "$work/$1-before.png"
  shot "$1" "$2" || { echo "no screenshot"; return 1; }
  local colours
  colours=$(convert "$work/$1.png" -format '%k' info:)
  [ "$colours" -gt 8 ] || { echo "$colours colours"; return 1; }
  [ -f "$work/$1-before.png" ] && compare -metric AE "$work/$1.png" "$work/$1-before.png" null: 2>/dev/null ||
    { echo "still changing"; return 1; }
}
shoot() {
  start_player "$2" "$1" "$work/none.mpg"
  local pid=$started
  wait_for_title "none - [2/2]" 30 || fail "\"$1\" was not taken as a movie"
  wait_for drawn "$2" "$(window_id 'none - [2/2]')"
  stop "$pid"
}
shoot -reverse switch
shoot ./-reverse plain
diff=$(compare -metric AE "$work/switch.png" "$work/plain.png" null: 2>&1 || true)
[ "$diff" = "0" ] || fail "\"-reverse\" changed the window ($diff pixels differ)"
echo "qt arguments: ok"
