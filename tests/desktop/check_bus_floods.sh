#!/usr/bin/env bash
# Floods of calls over the media interface and the launch service, as a
# desktop's slider or a script sends them, all at once: under a window
# manager and a private session bus, the main window answers the pings a
# window manager sends within 100 ms all the while (longer on a machine
# busier than its cores: answer_bound_ms), and the player ends where the
# last call of each flood leaves it.
with_bus=1
source "$(dirname "$0")/../support/desktop.sh"
start_window_manager
# The picture is drawn without OpenGL: the server's software OpenGL holds the
# player's connection to it for a quarter of a second whenever a movie
# starts, which no flood causes and a window manager's ping would count.
export MERLO_VIDEO_RENDER=software

# flood CALL COUNT [FILE...]: the calls while the window is pinged
flood() {
  pinged "$main" "$@" || fail "the flood of $1 did not run: $pinged_out"
  echo "$1 x $2: $pinged_out (bound $pinged_bound ms)" >&2
  ours "$player_pid" || fail "the player ended under the flood of $1"
  grep -q "never done" <<<"$pinged_out" && fail "the player did not get to the end of the flood of $1"
  grep -q ", 0 errors" <<<"$pinged_out" || fail "the calls of the flood of $1 answered errors: $pinged_out"
  [ "$pinged_worst" -lt "$pinged_bound" ] \
    || fail "the window did not answer for $pinged_worst ms under the flood of $1 (the bound: $pinged_bound ms)"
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
