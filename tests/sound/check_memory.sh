#!/usr/bin/env bash
# Where a movie was left: a movie paused at 0:20 and quit goes on within a
# second of 0:20 when it is played again, and one killed with SIGKILL while
# it played at 0:20 within five seconds of it, since its place is written
# every few seconds; meanwhile the information panel offers to start over,
# and Home, or a click on the offer, starts the movie from its start. A
# movie played to its end starts from its start. With a sound server, as a
# desktop has one.
with_bus=1
source "$(dirname "$0")/../support/desktop.sh"
source "$(dirname "$0")/../support/soundserver.sh"
start_window_manager

movie="$work/a movie's place.mpg"
cp "$media/left-right.mpg" "$movie"
title="a movie's place - [1/1]"
position() { player position || echo -1; }
# near WANT TOLERANCE: the position lies within TOLERANCE seconds of WANT
near() { awk -v p="$(position)" -v w="$1" -v t="$2" 'BEGIN { exit !(p >= 0 && p - w <= t && w - p <= t) }'; }
# await WHAT COMMAND...: the command holds within 15 s, or the check fails saying WHAT
await() {
  local what=$1; shift
  poll 15 "$@" || fail "$what (position $(position), status $(player status))"
}
# launch: the player on the movie, playing, its main window in $main
launch() {
  start_player player "$movie"
  pid=$started
  main=$(window_of "$title")
  await "the movie does not play" is_status Playing
}
is_status() { [ "$(player status)" = "$1" ] || { echo "status $(player status)"; return 1; }; }
quit() {
  wmctrl -i -c "$main"
  wait_for_exit "$pid" 20 || fail "the player did not end after its window was closed"
  wait "$pid" 2>/dev/null || true
}
focus_main() { focus "$main"; }

# Left at 0:20, paused, and quit.
launch
player position 20
await "the movie did not go to 0:20" near 20 1
player pause
await "the movie did not pause" is_status Paused
quit
launch
# The place is taken once the store is read and the movie known: it goes on from there.
await "the movie did not go on from 0:20 after a quit" near 20.5 1.5
echo "resumed at $(position) after a quit"
# The offer stands: Home takes the movie to its start.
focus_main
xdotool key --window "$main" Home
await "Home did not start the movie over" near 1 1.5
echo "Home started over"
quit

# Killed while it plays at 0:20.
launch
player position 20
await "the movie did not go to 0:20" near 20 1
awk -v p="$(position)" 'BEGIN { exit !(p >= 20) }' || await "the movie does not play on" near 20.5 0.5
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
launch
await "the movie did not go on near 0:20 after it was killed" near 18 3
resumed=$(position)
echo "resumed at $resumed after SIGKILL"
# A click on the offer in the information panel starts it over too.
read -r x y w h < <(client_geometry "$main")
xdotool mousemove $((x + w / 2)) $((y + h - 109 + 14)) click 1
await "a click on the offer did not start the movie over" near 1 1.5
echo "a click started over"
quit

# Played to its end (a short movie, past its end: no place to go on from).
short="$work/short.mpg"
cp "$media/long.mpg" "$short"
"$bin/merlodisc" "$short" >>"$work/player.log" 2>&1 &
pid=$!
wait_for_title "short - [1/1]"
main=$(window_id "short - [1/1]")
await "the short movie does not play" is_status Playing
player position 25
await "the short movie did not end" is_status Stopped
quit
"$bin/merlodisc" "$short" >>"$work/player.log" 2>&1 &
pid=$!
wait_for_title "short - [1/1]"
main=$(window_id "short - [1/1]")
await "the short movie does not play" is_status Playing
# For a while after it starts, it stays near its start: it went on from nowhere.
started_over() { near 1.5 1.5 || { echo "a movie played to its end went on from $(position), not from its start"; return 1; }; }
expect_nothing_for 2 started_over
echo "a movie played to its end starts over"
quit

# What was kept is one file in the state folder.
store="$XDG_STATE_HOME/Merlo/MerloDisc/movies"
[ -f "$store" ] || fail "no store at $store"
grep -qF 'a%20movie%27s%20place.mpg' "$store" || { cat "$store" >&2; fail "the movie is not in the store"; }
grep -i "sanitizer\|runtime error" "$work/player.log" && fail "sanitizer report"
echo "movie memory: ok"
