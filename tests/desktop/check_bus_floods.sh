#!/usr/bin/env bash
# Floods of calls over the media interface and the launch service, as a
# desktop's slider or a script sends them, all at once: under a window
# manager and a private session bus, the main window answers the pings a
# window manager sends within 100 ms all the while (the bound of a window
# that a person sees answer; far from a measure of speed), and the player
# ends where the last call of each flood leaves it.
bin=$1 media=$2
source "$(dirname "$0")/../support/privatebus.sh"
source "$(dirname "$0")/../support/xvfb.sh"
start_window_manager
# The picture is drawn without OpenGL: the server's software OpenGL holds the
# player's connection to it for a quarter of a second whenever a movie
# starts, which no flood causes and a window manager's ping would count.
export MERLO_VIDEO_RENDER=software

wait_for() {
  for _ in $(seq 300); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "timed out: $*"
}
player() { playerctl -p merlodisc "$@" 2>/dev/null; }
is() { [ "$("${@:2}")" = "$1" ]; }
# flood CALL COUNT [FILE...]: the calls while the window is pinged
flood() {
  local out worst
  out=$("$bin/merlo-busflood" "$main" "$@" 2>&1) || fail "the flood of $1 did not run: $out"
  echo "$1 x $2: $out" >&2
  kill -0 "$player_pid" 2>/dev/null || { cat "$work/player.log" >&2; fail "the player ended under the flood of $1"; }
  grep -q "never done" <<<"$out" && fail "the player did not get to the end of the flood of $1"
  grep -q ", 0 errors" <<<"$out" || fail "the calls of the flood of $1 answered errors: $out"
  worst=$(sed -E 's/^worst ([0-9]+) ms.*/\1/' <<<"$out")
  [ "$worst" -lt 100 ] || fail "the window did not answer for $worst ms under the flood of $1"
}

"$bin/merlodisc" "$media/long.mpg" "$media/red.mpg" >"$work/player.log" 2>&1 &
player_pid=$!
pids+=("$player_pid")
wait_for_title "long - [1/2]"
main=$(window_id "long - [1/2]")
wait_for is Playing player status

flood SetPosition 3000
flood Volume 3000
[ "$(player volume)" = 0.370000 ] || fail "the volume is $(player volume), not the last one written"
flood OpenUri 1000 "$media/red.mpg" "$media/long.mpg"
wait_for_title "red - [1/1]"
flood Launch 1000000 "$media/long.mpg"
wait_for_title "long - [1/1000000]"

grep -i "sanitizer\|runtime error" "$work/player.log" && fail "sanitizer report"
echo "bus floods: ok"
