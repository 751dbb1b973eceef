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
# shown: how many windows of the player are on the screen
shown() {
  local n=0 id
  for id in $(xwininfo -root -tree | grep '("merlodisc"' | awk '{print $1}'); do
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' && n=$((n + 1))
  done
  echo "$n"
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
  [ "$(shown)" -ge 2 ] || fail "the box went away by itself"
  # A desktop's controls still read the player meanwhile.
  [ -n "$(player status)" ] || fail "no answer on the bus while the box waits"
}
close_box_and_check() {
  local title=$1
  xdotool key Return
  for _ in $(seq 100); do [ "$(shown)" -eq 1 ] && break; sleep 0.1; done
  [ "$(shown)" -eq 1 ] || fail "the error box stayed"
  kill -0 "$player_pid" || { cat "$work/player.log" >&2; fail "the player ended"; }
  wait_for_title "$title" 5
}

"$bin/merlodisc" "$media/long.mpg" "$media/text.mpg" >"$work/player.log" 2>&1 &
player_pid=$!
pids+=("$player_pid")
wait_for_title "long - [1/2]"
wait_for is Playing player status

# Next onto a file that is no movie.
call Next
for _ in $(seq 300); do [ "$(shown)" -ge 2 ] && break; sleep 0.1; done
[ "$(shown)" -ge 2 ] || fail "no error box after Next; windows: $(window_titles | tr '\n' '|')"
answered_while_the_box_waits
close_box_and_check "text - [2/2]"

# OpenUri of a text file, with a blank in its name.
notes="$work/read me.txt"
echo "Some words, no movie." >"$notes"
call OpenUri "string:file://${notes// /%20}"
for _ in $(seq 300); do [ "$(shown)" -ge 2 ] && break; sleep 0.1; done
[ "$(shown)" -ge 2 ] || fail "no error box after OpenUri; windows: $(window_titles | tr '\n' '|')"
answered_while_the_box_waits
close_box_and_check "read me - [1/1]"

grep -i "sanitizer\|runtime error" "$work/player.log" && fail "sanitizer report"
echo "media interface calls: ok"
