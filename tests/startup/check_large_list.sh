#!/usr/bin/env bash
# Started as a user would with a list of a million entries: the window
# answers a close request while the list is being read, and, left alone,
# shows the whole list once it has been read.
bin=$1
source "$(dirname "$0")/../support/xvfb.sh"
start_window_manager
awk 'BEGIN { for (i = 0; i < 1000000; i++) print "m" }' >"$work/million.mls"

# reading PID: the process has the list open
reading() { ls -l "/proc/$1/fd" 2>/dev/null | grep -q "million.mls"; }
# shown_window: the id of the player's window on the screen, whatever its title
shown_window() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | grep '("merlodisc"' | awk '{print $1}'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && { echo "$id"; return 0; }
  done
  return 0
}

"$bin/merlodisc" "$work/million.mls" >"$work/closed.log" 2>&1 &
pids+=($!)
player=$!
for _ in $(seq 300); do [ -n "$(shown_window)" ] && break; sleep 0.1; done
id=$(shown_window)
[ -n "$id" ] || { cat "$work/closed.log"; fail "no window"; }
for _ in $(seq 1500); do reading "$player" && break; sleep 0.02; done
reading "$player" || fail "the list was never read"
wmctrl -i -c "$id"
wait_for_exit "$player" 8 || fail "the window did not answer the close request while the list was read"
grep -i "sanitizer\|runtime error" "$work/closed.log" && fail "sanitizer report"

"$bin/merlodisc" "$work/million.mls" >"$work/read.log" 2>&1 &
pids+=($!)
player=$!
for _ in $(seq 600); do window_titles | grep -q '/1000000]$' && break; sleep 0.1; done
window_titles | grep -q '/1000000]$' || { echo "windows: $(window_titles | tr '\n' '|')"; cat "$work/read.log"; exit 1; }
# By its id: the title changes as the walk over the entries moves on.
wmctrl -i -c "$(shown_window)"
wait_for_exit "$player" 30 || fail "the player did not end"
echo "large list: ok"
