#!/usr/bin/env bash
# Under a window manager, with a sound server of the check's own whose null
# sink is recorded: a movie with 440 Hz on its left side and 880 Hz on its
# right is heard as it is, then, switched with B while it plays, with its
# left side on both speakers, its right side on both, both mixed, and as it
# is again, with no gap in the sound; the choice holds for the movie after
# a restart. A movie with two sound streams plays its first, # goes to the
# second, and that one plays again after a restart.
source "$(dirname "$0")/../support/desktop.sh"
source "$(dirname "$0")/../support/soundserver.sh"
start_window_manager

# A folder and a name a naive program gets wrong.
movies="$work/two 'languages'"
mkdir -p "$movies"
cp "$media/left-right.mpg" "$movies/left right.mpg"
cp "$media/two-streams.mpg" "$movies/two streams.mpg"

# launch FILE TITLE: the player on FILE, its main window in $main
launch() {
  start_player player "$1"
  player=$started
  main=$(window_of "$2 - [1/1]")
}
# quit: closes the main window through the window manager, as a person does
quit() {
  wmctrl -i -c "$main"
  wait_for_exit "$player" 20 || fail "the player did not end after its window was closed"
  wait "$player" 2>/dev/null || true
}
press() { xdotool key --window "$main" "$1"; }
# focus_main: the main window active, as after a click on its title bar
focus_main() { focus "$main"; }

record_start
tones="440 880"
launch "$movies/left right.mpg" "left right"
focus_main
wait_heard 440 880 || fail "the movie is not heard as it is"
switched=$(record_seconds)
for want in "440 440 left" "880 880 right" "both both mixed" "440 880 stereo"; do
  read -r left right name <<<"$want"
  press b
  wait_heard "$left" "$right" || fail "B did not switch the sound to $name"
  echo "heard $name"
done
# No gap: from the first switch on, the sound never stops for as long as a tenth of a second.
silence=$(levels "$switched" "$(record_seconds)" $tones | awk '$1 == "silence" {print $2}')
[ "$silence" -lt 100 ] || fail "the sound stopped for $silence ms while switching"
echo "longest silence while switching: $silence ms"

# Left chosen, and remembered for this movie after a restart.
press b
wait_heard 440 440 || fail "B did not choose the left side"
quit
launch "$movies/left right.mpg" "left right"
wait_heard 440 440 15 || fail "the left side was not remembered after a restart"
echo "left side remembered"
quit

# The movie with two sound streams: the first, then the second with #, remembered.
tones="330 1320"
launch "$movies/two streams.mpg" "two streams"
focus_main
wait_heard 330 330 || fail "the first sound stream is not heard"
press numbersign
wait_heard 1320 1320 || fail "# did not go to the second sound stream"
quit
launch "$movies/two streams.mpg" "two streams"
wait_heard 1320 1320 15 || fail "the second sound stream was not remembered after a restart"
echo "second stream remembered"
quit

grep -i "sanitizer\|runtime error" "$work/player.log" && fail "sanitizer report"
echo "sound channels and streams: ok"
