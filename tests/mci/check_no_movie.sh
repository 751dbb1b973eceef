#!/usr/bin/env bash
# Started as a user would with a file named as a movie that holds 20 GB of
# zeros (taking no room): the error comes at once and the window lives on;
# a clip after it still plays.
bin=$1 media=$2
source "$(dirname "$0")/../support/xvfb.sh"
truncate -s 20G "$work/zeros.mpg"

# shown: how many windows of the player are on the screen
shown() {
  local n=0 id
  for id in $(xwininfo -root -tree | grep '("merlodisc"' | awk '{print $1}'); do
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' && n=$((n + 1))
  done
  echo "$n"
}

"$bin/merlodisc" "$work/zeros.mpg" "$media/red.mpg" >"$work/player.log" 2>&1 &
player=$!
pids+=("$player")
# The error box shows beside the main window.
for _ in $(seq 300); do [ "$(shown)" -ge 2 ] && break; sleep 0.1; done
[ "$(shown)" -ge 2 ] || { echo "no error box; windows: $(window_titles | tr '\n' '|')"; exit 1; }
xdotool key Return
for _ in $(seq 100); do [ "$(shown)" -eq 1 ] && break; sleep 0.1; done
[ "$(shown)" -eq 1 ] || { echo "the error box stayed"; exit 1; }
kill -0 "$player" || { echo "the player ended"; cat "$work/player.log"; exit 1; }
wait_for_title "zeros - [1/2]" 5
# V: the next clip plays.
main=$(xwininfo -root -tree | grep -F '"zeros - [1/2]": ("merlodisc"' | awk '{print $1; exit}')
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
xdotool key v
wait_for_title "red - [2/2]" 10
grep -i "sanitizer\|runtime error" "$work/player.log" && { echo "sanitizer report"; exit 1; }
echo "no movie: ok"
