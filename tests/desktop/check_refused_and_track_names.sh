#!/usr/bin/env bash
# Under a window manager and a private session bus: a file whose only name
# has a line break, dropped onto the window, named by a second start and
# opened over the media interface, is refused in a box each time and leaves
# the list as it was, byte for byte as the editor saves it; a second start
# naming a track inside a disc image plays it, and so does an OpenUri of the
# address the player publishes for that track.
with_bus=1
source "$(dirname "$0")/../support/desktop.sh"
start_window_manager
export MERLO_VIDEO_RENDER=software

clips="$work/my \"clips\""
mkdir -p "$clips"
cp "$media/long.mpg" "$clips/long, clip.mpg"
cp "$media/red.mpg" "$clips/red clip.mpg"
broken="$clips/line"$'\n'"break.mpg"
cp "$media/green.mpg" "$broken"
list="$work/evening list.mls"
# Commas, quotes and blanks in names and titles, a selection: lines a naive
# reader splits wrongly.
printf '"%s","One, ""the"" first",,," 1:00:00"\r\n"%s",Two\r\n' \
  "$(sed 's/"/""/g' <<<"$clips/long, clip.mpg")" "$(sed 's/"/""/g' <<<"$clips/red clip.mpg")" >"$list"
editor="Movie List Editor"

start_player player "$list"
main=$(window_of "One, \"the\" first - [1/2]")
wait_for is Playing player status
xdotool windowmove --sync "$main" 400 200

# saved NAME: the editor saves the list as NAME.mls, through its keys
title_active() { local id; id=$(window_id "$1") && [ -n "$id" ] && is_active "$id"; }
saved() {
  focus "$main"
  xdotool key alt+e
  wait_for_title "$editor" 10 || fail "Alt+E showed no editor"
  wait_for -t 10 title_active "$editor"
  xdotool key F2
  wait_for_title "Save Movie List as" 10 || fail "F2 showed no save dialog"
  wait_for -t 10 title_active "Save Movie List as"
  xdotool type --delay 15 "$work/$1"
  xdotool key Return
  wait_for -t 10 test -s "$work/$1.mls"
  # Closed as a person does, by its title bar's button: out of the way of the drop.
  wmctrl -i -c "$(window_id "$editor")"
  wait_for -t 10 no_window "$editor"
}
# refused HOW: the box that refuses the name is up; Return closes it, and
# the list is still the one the player started with
refused() {
  wait_for -t 10 box_of "$main" || fail "$1: no box refused the name"
  focus "$(box_of "$main")"
  xdotool key Return
  wait_for -t 10 no_box_of "$main"
  expect_nothing_for 0.5 shows_title "One, \"the\" first - [1/2]" || fail "$1 changed the list"
}

saved before

drag "$broken"
refused "the drop"
stop "$drag_source"

# More than a second after the start: a new opening, not the end of the
# start's own (the scenario's own time, not a wait for anything).
sleep 1.2
start second "$bin/merlodisc" "$broken"
wait_for_exit "$started" 20 || fail "the second start did not end"
refused "the second start"

player open "$(file_url "$broken")"
refused "OpenUri"

saved after
cmp "$work/before.mls" "$work/after.mls" || fail "the list changed: $(od -c "$work/after.mls" | head)"
echo "refused names: ok"

sleep 1.2
start third "$bin/merlodisc" "$media/vcd/disc.cue/MPEGAV/AVSEQ02.DAT"
wait_for_exit "$started" 20 || fail "the start naming a track did not end"
wait_for_title "AVSEQ02 - [1/1]" || fail "the start naming a track did not play it"
wait_for is Playing player status
track=$(player metadata xesam:url)
player open "$(file_url "$clips/red clip.mpg")"
wait_for_title "red clip - [1/1]" || fail "OpenUri of a file did not play"
player open "$track"
wait_for_title "AVSEQ02 - [1/1]" || fail "OpenUri of the published track address ($track) did not play"
echo "track names: ok"
