#!/usr/bin/env bash
# As a user would, under a real X server: Alt+E opens the editor, its Add
# dialog takes three clips, a drag reorders them, the Edit dialog gives one a
# title and a start, F2 saves the list. Started again on the saved list, the
# player shows the new title and plays in the new order. The editor's texts
# come from a strings file beside the program.
source "$(dirname "$0")/../support/desktop.sh"

# item_point INDEX: screen point in the middle of an item of the editor's list
item_point() {
  local x y
  read -r x y _ _ < <(client_geometry "$(window_id "$editor")")
  # list panel border 3, caption 16, list frame, items of 16 pixels
  echo $((x + 60)) $((y + 3 + 16 + 2 + 16 * $1 + 8))
}

app="$work/app"
mkdir -p "$app"
cp "$bin/merlodisc" "$bin/merlodisc-strings" "$app/"
editor='Movie list "editor"'
printf '[FormMovieList]\r\nFormMovieList.Caption=%s\r\nOpenDialog.Title=Open some movies\r\n' "$editor" >"$app/merlodisc.str"
clips="$work/my clips"
lists="$work/my lists"
mkdir -p "$clips" "$lists"
cp "$media/red.mpg" "$media/green.mpg" "$media/blue.mpg" "$clips/"

start player "$app/merlodisc"
player=$started
main=$(window_of "Video CD Player")

# There is no window manager: the keys go where the focus is given.
keys_to "$main" alt+e
id=$(window_of "$editor" 10)
keys_to "$id" Insert
id=$(window_of "Open some movies" 10)
focus "$id"
xdotool type --delay 15 "\"$clips/red.mpg\" \"$clips/green.mpg\" \"$clips/blue.mpg\""
xdotool key Return
wait_for_title "red - [1/3]" 10 || fail "the three clips were not added"
shot added

# Drag the first entry (current) onto the third: green, blue, red.
focus "$(window_id "$editor")"
read -r x0 y0 < <(item_point 0)
read -r x2 y2 < <(item_point 2)
xdotool mousemove "$x0" "$y0" mousedown 1
# A hand's pace: each step is a motion the list sees.
for step in 2 4 8 12 16 20 24 28 32; do
  xdotool mousemove "$x0" $((y0 + step))
  sleep 0.05
done
xdotool mousemove "$x2" "$y2"
sleep 0.2
xdotool mouseup 1
wait_for_title "red - [3/3]" 10 || fail "the drag did not move the current entry to the end"

# Title and start of green, now the first entry: a click selects it, Enter edits it.
xdotool mousemove "$x0" "$y0" click 1
xdotool key Return
id=$(window_of "Edit Movie Link" 10)
focus "$id"
xdotool key ctrl+a
xdotool type --delay 15 'Green, "the" clip'
xdotool key Tab space   # the Selection box, ticked at once
xdotool key alt+a
xdotool type --delay 15 '000001'
shot edit-dialog
xdotool key Return
wait_for -t 10 no_window "Edit Movie Link"
shot edited

keys_to "$(window_id "$editor")" F2
id=$(window_of "Save Movie List as" 10)
focus "$id"
xdotool type --delay 15 "$lists/saved list"
xdotool key Return
saved="$lists/saved list.mls"
wait_for -t 10 test -s "$saved"
expected=$(printf '"%s","Green, ""the"" clip",,00:00:01\r\n"%s"\r\n"%s"\r\n' "$clips/green.mpg" "$clips/blue.mpg" "$clips/red.mpg")
wait_for -t 5 is "$expected" cat "$saved"

stop "$player"

# Again, on the saved list: the new title first, then the new order.
start player "$app/merlodisc" "$saved"
wait_for_title 'Green, "the" clip - [1/3]' 20 || fail "the saved list did not start with its new title"
wait_for_title "blue - [2/3]" 20 || fail "blue did not follow"
wait_for_title "red - [3/3]" 20 || fail "red did not follow"

# The strings tool keeps the translation and writes the editor's and the
# dialog's keys beside it.
"$app/merlodisc-strings" "$app/merlodisc.str" >"$work/strings.out" 2>&1 || fail "strings tool: $(cat "$work/strings.out")"
for key in "FormMovieList.Caption=$editor" "OpenDialog.Title=Open some movies" "ButtonAdd.Caption=&Add from..." \
           "ShortcutSkip.Caption=S&kip/Play" "FormEdit.Caption=Edit Movie Link" "LabelStart.Caption=St&art" \
           'SaveDialog.PathMissingMessage=The folder "%s" does not exist.' \
           'SaveDialog.RelativeCaption=Paths relative to the list' 'FormMovieList.LeftOutText=Entries left out of'; do
  grep -qF -- "$key" "$app/merlodisc.str" || fail "strings file lacks $key"
done
grep -q "EditStart.EditMask\|EditStart.Text" "$app/merlodisc.str" && fail "the time edits' mask went into the strings file"
echo "edit list: ok"
