#!/usr/bin/env bash
# Under a window manager: a second start hands its files to the running
# player, whose main window, minimized meanwhile, comes back on the screen,
# raised and active; so it does for a launch whose files are added to the
# list (a second one started at once after the first).
with_bus=1
source "$(dirname "$0")/../support/desktop.sh"
start_window_manager

start_player player "$media/long.mpg"
main=$(window_of "long - [1/1]")
wait_for is Playing player status

minimized() { ! viewable "$main" || { echo "the main window is on the screen"; return 1; }; }
back() { viewable "$main" || { echo "the main window is not on the screen"; return 1; }; is_active "$main"; }

# More than a second after the last start: a new opening, not the end of
# the last one (the scenario's own time, not a wait for anything).
sleep 1.2
xdotool windowminimize "$main"
wait_for minimized
start second "$bin/merlodisc" "$media/red.mpg"
wait_for_exit "$started" 20 || fail "the second start did not end"
wait_for_title "red - [1/1]" || fail "the second start's movie is not on the screen"
wait_for back

sleep 1.2
xdotool windowminimize "$main"
wait_for minimized
start third "$bin/merlodisc" "$media/green.mpg"
third=$started
# The file manager's pace: a second file of the same opening.
sleep 0.05
start fourth "$bin/merlodisc" "$media/blue.mpg"
wait_for_exit "$third" 20 || fail "the third start did not end"
wait_for_exit "$started" 20 || fail "the fourth start did not end"
wait_for_title "green - [1/2]" || fail "the two starts did not make one list"
wait_for back
echo "launch raises the window: ok"
