#!/usr/bin/env bash
# Under a window manager, with the keys where a user's would go and no click
# into the editor first: Alt+E gives the editor the keyboard, and so does
# the closing of each of its dialogs (Add, Save, Edit); a click below the
# last row keeps the selection, linked or not, and plays nothing; a time
# typed as 1:30:00 is stored as typed.
bin=$1 media=$(cd "$2" && pwd)
source "$(dirname "$0")/../support/xvfb.sh"
start_window_manager

fail() {
  echo "$*"
  echo "windows: $(window_titles | tr '\n' '|')"
  grep -v "ALSA\|pw\.\|libcuda" "$work/player.log" 2>/dev/null | tail -20
  exit 1
}
# gone TITLE: waits until no window has that title
gone() {
  for _ in $(seq 100); do [ -z "$(window_id "$1")" ] && return 0; sleep 0.1; done
  fail "the window '$1' stayed"
}
# active TITLE: waits until the window with that title has the keyboard
active() {
  local id
  for _ in $(seq 100); do
    id=$(window_id "$1")
    [ -n "$id" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$((id))" ] && return 0
    sleep 0.1
  done
  fail "the window '$1' did not get the keyboard"
}
# dialog KEY TITLE: opens a dialog of the editor by its key and closes it
# with Escape, as a user who changed their mind
dialog() {
  xdotool key "$1"
  wait_for_title "$2" 10 || fail "$1 opened no '$2'"
  active "$2"
  xdotool key Escape
  gone "$2"
}
# item_point INDEX: screen point in the middle of an item of the editor's list
item_point() {
  read -r x y _ _ < <(client_geometry "$(window_id "$editor")")
  # list panel border 3, caption 16, list frame 2, items of 16 pixels
  echo $((x + 60)) $((y + 3 + 16 + 2 + 16 * $1 + 8))
}
click() { xdotool mousemove "$1" "$2" click 1; }

clips="$work/my clips"
mkdir -p "$clips"
cp "$media/long.mpg" "$clips/long clip.mpg"
list="$work/evening list.mls"
for t in One Two Three Four Five Six Seven Eight Nine; do
  printf '"%s",%s' "$clips/long clip.mpg" "$t"
  # a stop, so that the Edit dialog opens with its times on view
  [ "$t" = Eight ] && printf ',,,\" 2:00:00\"'
  printf '\r\n'
done >"$list"
editor="Movie List Editor"

"$bin/merlodisc" "$list" >"$work/player.log" 2>&1 &
pids+=($!)
wait_for_title "One - [1/9]" 30 || fail "the player did not start on the list"
xdotool windowactivate --sync "$(window_id "One - [1/9]")"
xdotool key x   # stop: nothing moves on by itself meanwhile
xdotool key alt+e
wait_for_title "$editor" 10 || fail "Alt+E showed no editor"
# A person types once the editor shows it has the keyboard; a busy window
# manager may take a moment to hand it over.
active "$editor"

# Alt+E: the second entry goes.
xdotool key Down Delete
wait_for_title "One - [1/8]" 10 || fail "after Alt+E the editor did not take Down and Del"

# After each of its dialogs: the selected entry goes.
n=8
for d in "Insert:Open Movies" "F2:Save Movie List as" "Return:Edit Movie Link"; do
  dialog "${d%%:*}" "${d#*:}"
  active "$editor"
  xdotool key Delete
  n=$((n - 1))
  wait_for_title "One - [1/$n]" 10 || fail "after '${d#*:}' closed the editor did not take Del"
done

# Unlinked, a click below the last row leaves the second entry selected.
click $(item_point $((n + 3)))
xdotool key Delete
n=$((n - 1))
wait_for_title "One - [1/$n]" 10 || fail "after a click below the last row Del deleted nothing"

# Linked, a click on the second entry makes it current; one below the
# last row changes nothing, so Down then makes the third one current.
read -r x y w _ < <(client_geometry "$(window_id "$editor")")
click $((x + w - 82 + 4 + 10)) $((y + 264 + 8))   # Linked
click $(item_point 1)
wait_for_title "Seven - [2/$n]" 10 || fail "a linked click did not make the second entry current"
click $(item_point $((n + 3)))
xdotool key Down
wait_for_title "Eight - [3/$n]" 10 || fail "a linked click below the last row moved the current entry"

# Enter: the third entry's start typed as a user types a time.
xdotool key Return
wait_for_title "Edit Movie Link" 10 || fail "Enter opened no Edit dialog"
active "Edit Movie Link"
xdotool key alt+a
xdotool type --delay 30 '1:30:00'
xdotool key Return
gone "Edit Movie Link"
active "$editor"
xdotool key F2
wait_for_title "Save Movie List as" 10 || fail "after the Edit dialog's OK the editor did not take F2"
active "Save Movie List as"
xdotool type --delay 15 "$work/saved"
xdotool key Return
for _ in $(seq 50); do [ -s "$work/saved.mls" ] && break; sleep 0.1; done
line=$(sed -n 3p "$work/saved.mls" | tr -d '\r')
[ "$line" = "\"$clips/long clip.mpg\",Eight,,\" 1:30:00\",\" 2:00:00\"" ] || fail "the typed start was stored as: $line"
grep -i "sanitizer\|runtime error" "$work/player.log" && fail "sanitizer report"
echo "editor keyboard: ok"
