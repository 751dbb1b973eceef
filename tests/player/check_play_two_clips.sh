#!/usr/bin/env bash
# Started as a user would, under a real X server, with two short clips: the
# first plays to its end and the second follows; with Loop ticked and "/play"
# the program ends by itself after the last clip.
with_bus=1
source "$(dirname "$0")/../support/desktop.sh"

# Loop off: the second clip follows the first, and after it the player stops
# and stays open.
start_player plain "$media/red-short.mpg" "$media/blue-short.mpg"
plain=$started
wait_for_title "red-short - [1/2]" 20 || fail "the first clip did not start"
wait_for_title "blue-short - [2/2]" 20 || fail "the second clip did not follow"
wait_for is Stopped player status
stays_open() { ours "$plain" || { echo "the player ended"; return 1; }; shows_title "blue-short - [2/2]"; }
expect_nothing_for 1 stays_open
stop "$plain"

# Loop on (as stored by an earlier run) and "/play": the end of the last clip
# ends the program instead of starting the list over.
mkdir -p "$XDG_CONFIG_HOME/Merlo/MerloDisc"
printf '[Main]\nCheckBoxLoop.Checked=true\n' >"$XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini"
start_player play /play "$media/red-short.mpg" "$media/blue-short.mpg"
looped=$started
wait_for_title "red-short - [1/2]" 20 || fail "the first clip did not start"
wait_for_title "blue-short - [2/2]" 20 || fail "the second clip did not follow"
wait_for_exit "$looped" 20 || fail "the player did not end after the last clip"
wait "$looped" && rc=0 || rc=$?
[ "$rc" -eq 0 ] || fail "the player ended with $rc"
grep -q "CheckBoxLoop.Checked=true" "$XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini" || fail "options not kept"
echo "play two clips: ok"
