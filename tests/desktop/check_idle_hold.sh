#!/usr/bin/env bash
# The desktop stays awake while a movie plays in the window, under a real X
# server and a private session bus whose screensaver service (then, in a
# sandbox-like session, the desktop portal alone) records the calls: play
# holds once, pause lets go, play holds again, the end of the list lets go,
# and so does quitting while a movie plays.
with_bus=1
source "$(dirname "$0")/../support/desktop.sh"

# calls: what the service got, without its start line
calls() { grep -v '^ready' "$work/saver.log" | sed -E 's/^(inhibit [0-9]+) .*/\1/; s/: .*//' | tr '\n' '|'; }
calls_are() { [ "$(calls)" = "$1" ] || { echo "calls: $(calls)"; return 1; }; }

start_service() {
  rm -f "$work/saver.log"
  start saver "$bin/merlo-fake-screensaver" "$@"
  service=$started
  wait_for grep -q ready "$work/saver.log"
}
# quit_like_a_person TITLE: closes the main window through the window manager
quit_like_a_person() {
  wmctrl -c "$1"
  wait_for_exit "$player_pid" 30 || fail "the player did not end"
}

start_window_manager

# The screensaver service.
start_service
start_player player "$media/long.mpg" "$media/blue.mpg"
player_pid=$started
wait_for_title "long - [1/2]" || fail "the player did not start"
wait_for is Playing player status
wait_for calls_are "inhibit 42|"
player pause
wait_for calls_are "inhibit 42|uninhibit 42|"
player play
wait_for calls_are "inhibit 42|uninhibit 42|inhibit 43|"
# On to the next movie and to the end of the list: one hold throughout.
player next
wait_for_title "blue - [2/2]" || fail "Next did not bring the second movie"
wait_for calls_are "inhibit 42|uninhibit 42|inhibit 43|uninhibit 43|"
wait_for is Stopped player status
expect_nothing_for 1 calls_are "inhibit 42|uninhibit 42|inhibit 43|uninhibit 43|"
# Quitting while a movie plays lets go too.
player play
wait_for calls_are "inhibit 42|uninhibit 42|inhibit 43|uninhibit 43|inhibit 44|"
quit_like_a_person "$(window_titles | head -n 1)"
wait_for calls_are "inhibit 42|uninhibit 42|inhibit 43|uninhibit 43|inhibit 44|uninhibit 44|"
grep -q '^inhibit 42 MerloDisc: Playing a movie$' "$work/saver.log" || fail "inhibit: $(head -n 2 "$work/saver.log")"
stop "$service"
echo "screensaver service: ok"

# A session where only the desktop portal answers: idle and suspend are held
# off through it, and its request is closed to let go.
start_service --portal
start_player player "$media/long.mpg"
player_pid=$started
wait_for_title "long - [1/1]" || fail "the player did not start"
wait_for is Playing player status
wait_for calls_are "portal-inhibit 1 flags 12 window ''|"
player pause
wait_for calls_are "portal-inhibit 1 flags 12 window ''|portal-close 1|"
player play
wait_for calls_are "portal-inhibit 1 flags 12 window ''|portal-close 1|portal-inhibit 2 flags 12 window ''|"
quit_like_a_person "long - [1/1]"
wait_for calls_are "portal-inhibit 1 flags 12 window ''|portal-close 1|portal-inhibit 2 flags 12 window ''|portal-close 2|"
echo "desktop portal: ok"
