#!/usr/bin/env bash
# A movie whose name is not valid UTF-8 (Latin-1 "é"), with blanks and
# quotes, plays: the name goes to the engine as the bytes it is.
source "$(dirname "$0")/../support/desktop.sh"
name=$(printf '%s/lat\351 "quoted" name.mpg' "$work")
cp "$media/long.mpg" "$name"
printf '"%s",Latin\r\n' "$(printf '%s' "$name" | sed 's/"/""/g')" >"$work/list.mls"
start_player run "$work/list.mls"
wait_for_title "Latin - [1/1]" || fail "the list did not start"
id=$(window_id "Latin - [1/1]")
# page_shows_the_clip: the clip's blue-grey picture (#336699) in the middle
# of the Movie page (the window less its 109-pixel panel): the file was
# found and plays.
page_shows_the_clip() {
  local x y w h
  read -r x y w h < <(client_geometry "$id")
  colour_at $((x + w / 2)) $((y + (h - 109) / 2)) "51 102 153" 20
}
wait_for page_shows_the_clip
echo "byte names: ok"
