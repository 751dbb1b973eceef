#!/usr/bin/env bash
# Started as a user would with a list of a million entries: the window
# answers a close request while the list is being read, and, left alone,
# shows the whole list once it has been read.
source "$(dirname "$0")/../support/desktop.sh"
start_window_manager
awk 'BEGIN { for (i = 0; i < 1000000; i++) print "m" }' >"$work/million.mls"

# reading PID: the process has the list open
reading() { ls -l "/proc/$1/fd" 2>/dev/null | grep -q "million.mls" || { echo "the list is not open"; return 1; }; }
# shown_window: the id of the player's window on the screen, whatever its title
shown_window() {
  local id
  id=$(shown_windows | head -n 1 | cut -d' ' -f1)
  [ -n "$id" ] && echo "$id" && return 0
  echo "no window on the screen"
  return 1
}
whole_list() { window_titles | grep -q '/1000000]$' || { window_titles; return 1; }; }

start_player closed "$work/million.mls"
player=$started
wait_for shown_window
id=$(shown_window)
# Often: the list is read within a second or two.
wait_for -i 0.02 reading "$player"
wmctrl -i -c "$id"
wait_for_exit "$player" 8 || fail "the window did not answer the close request while the list was read"

start_player read "$work/million.mls"
player=$started
wait_for -t 60 whole_list
# By its id: the title changes as the walk over the entries moves on.
wmctrl -i -c "$(shown_window)"
wait_for_exit "$player" 30 || fail "the player did not end"
echo "large list: ok"
