#!/usr/bin/env bash
# Started as a user would with a file named as a movie that holds 20 GB of
# zeros (taking no room): the error comes at once and the window lives on;
# a clip after it still plays.
source "$(dirname "$0")/../support/desktop.sh"
truncate -s 20G "$work/zeros.mpg"

start_player player "$work/zeros.mpg" "$media/red.mpg"
player=$started
# The error box shows beside the main window.
wait_for_title "zeros - [1/2]" || fail "the player did not start"
# with_box: the shown window of the player that holds a box
with_box() {
  local id
  for id in $(shown_windows | cut -d' ' -f1); do box_of "$id" >/dev/null && { echo "$id"; return 0; }; done
  echo "no box; windows: $(shown_titles | tr '\n' '|')"
  return 1
}
wait_for with_box
main=$(with_box)
keys_to "$(box_of "$main")" Return
wait_for no_box_of "$main"
ours "$player" || fail "the player ended"
wait_for_title "zeros - [1/2]" 5 || fail "the main window is gone"
# V: the next clip plays.
keys_to "$main" v
wait_for_title "red - [2/2]" 10 || fail "V did not play the next clip"
echo "no movie: ok"
