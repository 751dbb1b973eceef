#!/usr/bin/env bash
# Calls over the media interface that end in an error box, under a window
# manager and a private session bus: the caller has its answer while the box
# still waits for the user, the bus is answered meanwhile, and the window
# lives on once the box is closed.
bin=$1 media=$2
source "$(dirname "$0")/../support/privatebus.sh"
source "$(dirname "$0")/../support/xvfb.sh"
start_window_manager

wait_for() {
  for _ in $(seq 300); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "timed out: $*"
}
player() { playerctl -p merlodisc "$@" 2>/dev/null; }
is() { [ "$("${@:2}")" = "$1" ]; }
# box: the id of the visible window that the main window holds as its box
box() {
  local id owner
  for id in $(xdotool search --onlyvisible --class merlodisc 2>/dev/null); do
    owner=$(xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -o '0x[0-9a-f]*$') || continue
    [ "$((owner))" = "$((main))" ] && { echo "$id"; return 0; }
  done
  return 1
}
# call METHOD [ARG]: a call of the player's interface in the background, with
# a time limit far beyond the wait below; its exit status lands in $work/call.rc
call() {
  rm -f "$work/call.rc"
  ( dbus-send --session --print-reply --reply-timeout=120000 --dest=org.mpris.MediaPlayer2.merlodisc \
      /org/mpris/MediaPlayer2 "org.mpris.MediaPlayer2.Player.$1" "${@:2}" >"$work/call.log" 2>&1
    echo $? >"$work/call.rc" ) &
  pids+=($!)
}
# answered_while_the_box_waits: the call ended, well, and the box is still up
answered_while_the_box_waits() {
  wait_for test -s "$work/call.rc"
  [ "$(cat "$work/call.rc")" = 0 ] || fail "the call failed: $(cat "$work/call.log")"
  box >/dev/null || fail "the box went away by itself"
  # A desktop's controls still read the player meanwhile.
  [ -n "$(player status)" ] || fail "no answer on the bus while the box waits"
}
# box_is_active: the box has the focus, as it has for a person
box_is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$(box)" ]; }
no_box() { ! box >/dev/null; }
close_box_and_check() {
  local title=$1
  wait_for box_is_active
  xdotool key Return
  wait_for no_box
  kill -0 "$player_pid" || { cat "$work/player.log" >&2; fail "the player ended"; }
  wait_for_title "$title" 5
}

"$bin/merlodisc" "$media/long.mpg" "$media/text.mpg" >"$work/player.log" 2>&1 &
player_pid=$!
pids+=("$player_pid")
wait_for_title "long - [1/2]"
main=$(window_id "long - [1/2]")
wait_for is Playing player status

# Next onto a file that is no movie.
call Next
wait_for box
answered_while_the_box_waits
close_box_and_check "text - [2/2]"

# OpenUri of a text file, with a blank in its name.
notes="$work/read me.txt"
echo "Some words, no movie." >"$notes"
call OpenUri "string:file://${notes// /%20}"
wait_for box
answered_while_the_box_waits
close_box_and_check "read me - [1/1]"

grep -i "sanitizer\|runtime error" "$work/player.log" && fail "sanitizer report"
echo "media interface calls: ok"
