#!/usr/bin/env bash
# Under a window manager, with the keys where a user's would go and no click
# into the editor first: Alt+E gives the editor the keyboard, and so does
# the closing of each of its dialogs (Add, Save, Edit); a click below the
# last row keeps the selection, linked or not, and plays nothing; a time
# typed as 1:30:00 is stored as typed.
source "$(dirname "$0")/../support/desktop.sh"
start_window_manager

# gone TITLE: waits until no window has that title
gone() { wait_for -t 10 no_window "$1"; }
# active TITLE: waits until the window with that title has the keyboard:
# the program gives it, as a person expects, without a click
title_active() {
  local id
  id=$(window_id "$1")
  [ -n "$id" ] || { echo "no window '$1'"; return 1; }
  is_active "$id"
}
active() { wait_for -t 10 title_active "$1"; }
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

start_player player "$list"
main=$(window_of "One - [1/9]")
keys_to "$main" x   # stop: nothing moves on by itself meanwhile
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
third_line() { sed -n 3p "$work/saved.mls" 2>/dev/null | tr -d '\r'; }
wait_for -t 10 is "\"$clips/long clip.mpg\",Eight,,\" 1:30:00\",\" 2:00:00\"" third_line
echo "editor keyboard: ok"
