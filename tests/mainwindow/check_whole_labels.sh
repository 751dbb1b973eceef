#!/usr/bin/env bash
# Under a window manager, a list of 12,000 entries whose first ones are gone:
# the player walks to the last and plays it, and the position label, read
# off the screen as a person reads it, shows its whole text at the designed
# scale and at the smallest.
with_bus=1
source "$(dirname "$0")/../support/desktop.sh"
start_window_manager
list="$work/a \"long\" list.mls"
awk -v last="$media/long.mpg" 'BEGIN {
  for (i = 1; i < 12000; i++) printf "\"/nowhere/gone %d.mpg\",\"Gone %d\"\r\n", i, i
  printf "\"%s\",\"The last one\"\r\n", last
}' >"$list"

start_player player "$list"
main=$(window_of "The last one - [12000/12000]")
wait_for is Playing player status

# reads TEXT: OCR of the main window, four times enlarged, has the text
reads() {
  local text
  import -window "$main" "$work/main.png" 2>/dev/null || { echo "no screenshot"; return 1; }
  convert "$work/main.png" -resize 400% -colorspace Gray "$work/main-big.png"
  # One thread: on a busy machine its threads would wait for each other for tens of seconds.
  OMP_THREAD_LIMIT=1 tesseract "$work/main-big.png" "$work/main" >/dev/null 2>&1
  text=$(tr -s ' \n' ' ' <"$work/main.txt")
  grep -qF -- "$1" <<<"$text" && return 0
  echo "the window reads: $text"
  return 1
}
wait_for -t 20 reads "12000/12000"
echo "at 100%: ok"
popup 5   # 50%: the window as narrow as its controls let it be
wait_for -t 20 reads "12000/12000"
echo "whole labels: ok"
