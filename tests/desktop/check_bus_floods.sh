#!/usr/bin/env bash
# Floods of calls over the media interface and the launch service, as a
# desktop's slider or a script sends them, all at once: under a window
# manager and a private session bus, the main window answers the pings a
# window manager sends within 100 ms all the while (the bound of a window
# that a person sees answer; far from a measure of speed; on a machine
# busier than its cores, that times the load per core), and the player
# ends where the last call of each flood leaves it.
with_bus=1
source "$(dirname "$0")/../support/desktop.sh"
start_window_manager
# The picture is drawn without OpenGL: the server's software OpenGL holds the
# player's connection to it for a quarter of a second whenever a movie
# starts, which no flood causes and a window manager's ping would count.
export MERLO_VIDEO_RENDER=software

# flood CALL COUNT [FILE...]: the calls while the window is pinged
flood() {
  local out worst bound sampler
  # The machine's busiest moment while the flood runs sets the bound.
  rm -f "$work/bound"
  (
    trap - EXIT TERM INT HUP
    most=0
    # A sampler's pace, not a wait for anything.
    while :; do b=$(bound_ms); [ "$b" -le "$most" ] || { most=$b; echo "$most" >"$work/bound"; }; sleep 0.05; done
  ) &
  sampler=$!
  out=$("$bin/merlo-busflood" "$main" "$@" 2>&1) || fail "the flood of $1 did not run: $out"
  kill "$sampler" 2>/dev/null || true
  wait "$sampler" 2>/dev/null || true
  bound=$(cat "$work/bound" 2>/dev/null || bound_ms)
  echo "$1 x $2: $out (bound $bound ms)" >&2
  ours "$player_pid" || fail "the player ended under the flood of $1"
  grep -q "never done" <<<"$out" && fail "the player did not get to the end of the flood of $1"
  grep -q ", 0 errors" <<<"$out" || fail "the calls of the flood of $1 answered errors: $out"
  worst=$(sed -E 's/^worst ([0-9]+) ms.*/\1/' <<<"$out")
  [ "$worst" -lt "$bound" ] || fail "the window did not answer for $worst ms under the flood of $1 (the bound: $bound ms)"
}
# bound_ms: 100 ms, longer on a machine with more work than cores, where a
# thread that has just worked waits its turn behind the others: times the
# load per core (the greater of the last minute's and the present one), at
# most 500 ms, well below the seconds a flood held the window for before
bound_ms() {
  awk -v cores="$(nproc)" '{ split($4, now, "/"); load = $1 > now[1] ? $1 : now[1]
    f = load / cores; if (f < 1) f = 1; if (f > 5) f = 5; printf "%d\n", 100 * f }' /proc/loadavg
}
start_player player "$media/long.mpg" "$media/red.mpg"
player_pid=$started
main=$(window_of "long - [1/2]")
wait_for is Playing player status

flood SetPosition 3000
flood Volume 3000
[ "$(player volume)" = 0.370000 ] || fail "the volume is $(player volume), not the last one written"
flood OpenUri 1000 "$media/red.mpg" "$media/long.mpg"
wait_for_title "red - [1/1]" || fail "the last OpenUri did not play"
flood Launch 1000000 "$media/long.mpg"
wait_for_title "long - [1/1000000]" || fail "the launch of a million names did not play"
echo "bus floods: ok"
