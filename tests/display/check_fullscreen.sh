#!/usr/bin/env bash
# Under a real X server: while a clip plays, 200% and then 50% from the popup
# menu resize the window by the picture, Full covers the screen and Escape
# comes back. A screenshot of each state is kept for a person to look at.
bin=$1 media=$2
source "$(dirname "$0")/../support/xvfb.sh"
shots=/work/briefs/shots
mkdir -p "$shots" 2>/dev/null || shots=""

shot() {
  import -window root "$work/$1.png" 2>/dev/null || true
  [ -n "$shots" ] && cp "$work/$1.png" "$shots/fullscreen-$1.png" 2>/dev/null || true
}
# geometry WINDOW: "W H X Y" of an X window
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print w, h, x, y}'
}
# popup ITEM-KEY: right-click the middle of the Movie page, then the item's accelerator
popup() {
  read -r w h x y < <(geometry "$main")
  xdotool mousemove $((x + w / 2)) $((y + (h - 109) / 2)) click 3
  sleep 0.5
  xdotool key "$1"
  sleep 1
}
expect_size() {
  local want="$1 $2" got
  for _ in $(seq 50); do
    got=$(geometry "$main" | cut -d' ' -f1,2)
    [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  echo "window is $got, expected $want" >&2
  exit 1
}
# fullscreen_window: how many shown windows of the player cover the screen
fullscreen_window() {
  local n=0 id
  for id in $(xwininfo -root -tree | grep '("merlodisc"' | grep ' 1280x800+0+0' | awk '{print $1}'); do
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' && n=$((n + 1))
  done
  echo "$n"
}

"$bin/merlodisc" "$media/long.mpg" >"$work/player.log" 2>&1 &
pids+=($!)
wait_for_title "long - [1/1]"
main=$(xwininfo -root -tree | grep -F '"long - [1/1]": ("merlodisc"' | awk '{print $1; exit}')
[ -n "$main" ] || { echo "main window not found"; exit 1; }
sleep 2
shot playing

popup 2   # 200%: the page becomes 704 x 576, the bottom panel keeps its 109
expect_size 704 $((576 + 109))
shot scale-200

popup 5   # 50%
expect_size 176 $((144 + 109))
shot scale-50

popup 1   # back to 100% for a page large enough to double-click
expect_size 352 $((288 + 109))
read -r w h x y < <(geometry "$main")
xdotool mousemove $((x + w / 2)) $((y + 144)) click --repeat 2 --delay 80 1
for _ in $(seq 50); do [ "$(fullscreen_window)" -ge 1 ] && break; sleep 0.1; done
[ "$(fullscreen_window)" -ge 1 ] || { echo "no window covers the screen"; xwininfo -root -tree | grep merlodisc; exit 1; }
sleep 1
shot fullscreen
# the clip's colour (0x336699) fills the middle of the screen
centre=$(convert "$work/fullscreen.png" -format '%[fx:int(255*p{640,400}.r)] %[fx:int(255*p{640,400}.g)] %[fx:int(255*p{640,400}.b)]' info:)
read -r r g b <<<"$centre"
[ $((r - 51)) -le 12 ] && [ $((51 - r)) -le 12 ] && [ $((g - 102)) -le 12 ] && [ $((102 - g)) -le 12 ] \
  && [ $((b - 153)) -le 12 ] && [ $((153 - b)) -le 12 ] || { echo "full screen shows $centre, not the clip"; exit 1; }

xdotool key Escape
for _ in $(seq 50); do [ "$(fullscreen_window)" -eq 0 ] && break; sleep 0.1; done
[ "$(fullscreen_window)" -eq 0 ] || { echo "Escape did not leave full screen"; exit 1; }
expect_size 352 $((288 + 109))
sleep 1
shot after-escape
grep -i "sanitizer\|runtime error" "$work/player.log" && { echo "sanitizer report"; exit 1; }
echo "full screen: ok"
