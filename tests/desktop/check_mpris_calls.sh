#!/usr/bin/env bash
# Calls over the media interface that end in an error box, under a window
# manager and a private session bus: the caller has its answer while the box
# still waits for the user, the bus is answered meanwhile, and the window
# lives on once the box is closed.
with_bus=1
source "$(dirname "$0")/../support/desktop.sh"
start_window_manager

box() { box_of "$main"; }
# call METHOD [ARG]: a call of the player's interface in the background, with
# a time limit far beyond the wait below; its exit status lands in $work/call.rc
call() {
  rm -f "$work/call.rc"
  ( dbus-send --session --print-reply --reply-timeout=120000 --dest=org.mpris.MediaPlayer2.merlodisc \
      /org/mpris/MediaPlayer2 "org.mpris.MediaPlayer2.Player.$1" "${@:2}" >"$work/call.out" 2>&1
    echo $? >"$work/call.rc" ) &
}
# answered_while_the_box_waits: the call ended, well, and the box is still up
answered_while_the_box_waits() {
  wait_for test -s "$work/call.rc"
  [ "$(cat "$work/call.rc")" = 0 ] || fail "the call failed: $(cat "$work/call.out")"
  box >/dev/null || fail "the box went away by itself"
  # A desktop's controls still read the player meanwhile.
  [ -n "$(player status)" ] || fail "no answer on the bus while the box waits"
}
close_box_and_check() {
  local title=$1
  # The box has the keyboard, as it has for a person.
  wait_for is_active "$(box)"
  xdotool key Return
  wait_for no_box_of "$main"
  ours "$player_pid" || fail "the player ended"
  wait_for_title "$title" 5 || fail "the main window did not come back as '$title'"
}

start_player player "$media/long.mpg" "$media/text.mpg"
player_pid=$started
wait_for_title "long - [1/2]" || fail "the player did not start"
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
echo "media interface calls: ok"
