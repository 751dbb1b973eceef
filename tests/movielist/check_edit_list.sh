#!/usr/bin/env bash
# As a user would, under a real X server: Alt+E opens the editor, its Add
# dialog takes three clips, a drag reorders them, the Edit dialog gives one a
# title and a start, F2 saves the list. Started again on the saved list, the
# player shows the new title and plays in the new order. The editor's texts
# come from a strings file beside the program.
bin=$1 media=$(cd "$2" && pwd)
source "$(dirname "$0")/../support/xvfb.sh"
# MERLO_SHOTS names a folder that keeps the screenshots for a look afterwards.
shots=${MERLO_SHOTS:-}
[ -n "$shots" ] && { mkdir -p "$shots" 2>/dev/null || shots=""; }

shot() {
  import -window root "$work/$1.png" 2>/dev/null || true
  [ -n "$shots" ] && cp "$work/$1.png" "$shots/editor-$1.png" 2>/dev/null || true
}
fail() {
  echo "$*"
  shot failure
  window_titles | sed 's/^/  window: /'
  cat "$work/player.log" 2>/dev/null | grep -v "ALSA\|pw\.\|libcuda" | tail -20
  exit 1
}
# window_id TITLE: the X window of the player's window with that title
window_id() { xwininfo -root -tree | grep -F "\"$1\": (\"merlodisc\"" | awk '{print $1; exit}'; }
# focus TITLE: gives that window the keyboard (there is no window manager)
focus() {
  local id try
  # A window is listed by title before it is mapped; focusing it then is an
  # X error, so wait until it can take the keyboard.
  for try in $(seq 50); do
    id=$(window_id "$1")
    if [ -n "$id" ] && xwininfo -id "$id" | grep -q IsViewable &&
      xdotool windowfocus --sync "$id" 2>/dev/null; then
      sleep 0.3
      return
    fi
    sleep 0.1
  done
  fail "no window '$1' to focus"
}
# item_point INDEX: screen point in the middle of an item of the editor's list
item_point() {
  local id x y
  id=$(window_id "$editor")
  x=$(xwininfo -id "$id" | awk '/Absolute upper-left X/{print $NF}')
  y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/{print $NF}')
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

"$app/merlodisc" >"$work/player.log" 2>&1 &
pids+=($!)
player=$!
wait_for_title "Video CD Player" || fail "the player did not start"

focus "Video CD Player"
xdotool key alt+e
wait_for_title "$editor" 10 || fail "Alt+E showed no editor"

focus "$editor"
xdotool key Insert
wait_for_title "Open some movies" 10 || fail "Ins opened no dialog"
focus "Open some movies"
xdotool type --delay 15 "\"$clips/red.mpg\" \"$clips/green.mpg\" \"$clips/blue.mpg\""
xdotool key Return
wait_for_title "red - [1/3]" 10 || fail "the three clips were not added"
shot added

# Drag the first entry (current) onto the third: green, blue, red.
focus "$editor"
read -r x0 y0 < <(item_point 0)
read -r x2 y2 < <(item_point 2)
xdotool mousemove "$x0" "$y0" mousedown 1
for step in 2 4 8 12 16 20 24 28 32; do
  xdotool mousemove "$x0" $((y0 + step))
  sleep 0.05
done
xdotool mousemove "$x2" "$y2"
sleep 0.2
xdotool mouseup 1
wait_for_title "red - [3/3]" 10 || fail "the drag did not move the current entry to the end"

# Title and start of green, now the first entry.
xdotool mousemove "$x0" "$y0" click 1
sleep 0.3
xdotool key Return
wait_for_title "Edit Movie Link" 10 || fail "Enter opened no Edit dialog"
focus "Edit Movie Link"
xdotool key ctrl+a
xdotool type --delay 15 'Green, "the" clip'
xdotool key Tab space   # the Selection box, ticked at once
sleep 0.2
xdotool key alt+a
sleep 0.2
xdotool type --delay 15 '000001'
shot edit-dialog
xdotool key Return
for _ in $(seq 50); do [ -z "$(window_id "Edit Movie Link")" ] && break; sleep 0.1; done
shot edited

focus "$editor"
xdotool key F2
wait_for_title "Save Movie List as" 10 || fail "F2 opened no save dialog"
focus "Save Movie List as"
xdotool type --delay 15 "$lists/saved list"
xdotool key Return
saved="$lists/saved list.mls"
for _ in $(seq 50); do [ -s "$saved" ] && break; sleep 0.1; done
[ -s "$saved" ] || fail "no saved list"
expected=$(printf '"%s","Green, ""the"" clip",,00:00:01\r\n"%s"\r\n"%s"\r\n' "$clips/green.mpg" "$clips/blue.mpg" "$clips/red.mpg")
[ "$(cat "$saved")" = "$expected" ] || fail "saved list: $(cat -A "$saved")"

stop_job "$player"
wait "$player" 2>/dev/null || true

# Again, on the saved list: the new title first, then the new order.
"$app/merlodisc" "$saved" >"$work/player.log" 2>&1 &
pids+=($!)
wait_for_title 'Green, "the" clip - [1/3]' 20 || fail "the saved list did not start with its new title"
wait_for_title "blue - [2/3]" 20 || fail "blue did not follow"
wait_for_title "red - [3/3]" 20 || fail "red did not follow"

# The strings tool keeps the translation and writes the editor's and the
# dialog's keys beside it.
"$app/merlodisc-strings" "$app/merlodisc.str" >"$work/strings.log" 2>&1 || fail "strings tool: $(cat "$work/strings.log")"
for key in "FormMovieList.Caption=$editor" "OpenDialog.Title=Open some movies" "ButtonAdd.Caption=&Add from..." \
           "ShortcutSkip.Caption=S&kip/Play" "FormEdit.Caption=Edit Movie Link" "LabelStart.Caption=St&art" \
           'SaveDialog.PathMissingMessage=The folder "%s" does not exist.' \
           'SaveDialog.RelativeCaption=Paths relative to the list' 'FormMovieList.LeftOutText=Entries left out of'; do
  grep -qF -- "$key" "$app/merlodisc.str" || fail "strings file lacks $key"
done
grep -q "EditStart.EditMask\|EditStart.Text" "$app/merlodisc.str" && fail "the time edits' mask went into the strings file"
grep -i "sanitizer\|runtime error" "$work/player.log" && fail "sanitizer report"
echo "edit list: ok"
