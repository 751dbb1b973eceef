#!/usr/bin/env bash
# The keys other players' users reach for, sent through the X server to the
# main window under a window manager: Space pauses and plays; with the
# picture clicked (the keyboard then leaves the track bar) Left and Right go
# 5 s back and on, with Shift a minute; on the track bar, which has the
# keyboard after Play, Left keeps its own one second; Up, Down and the wheel
# over the picture change the volume by 5%, M mutes, and both are kept as
# the Configure dialog keeps them; F goes full screen and Escape leaves it;
# and Z, X, C and V still do what they did.
with_bus=1
source "$(dirname "$0")/../support/desktop.sh"
source "$(dirname "$0")/../support/soundserver.sh"
start_window_manager

cp "$media/left-right.mpg" "$work/first movie.mpg"
cp "$media/red.mpg" "$work/second.mpg"
position() { player position || echo -1; }
near() { awk -v p="$(position)" -v w="$1" -v t="$2" 'BEGIN { exit !(p >= 0 && p - w <= t && w - p <= t) }'; }
is_status() { [ "$(player status)" = "$1" ] || { echo "status $(player status)"; return 1; }; }
# await WHAT COMMAND...: the command holds within 15 s, or the check fails saying WHAT
await() {
  local what=$1; shift
  poll 15 "$@" || fail "$what (position $(position), status $(player status))"
}
key() { xdotool key --window "$main" "$@"; }
fullscreen_windows() {
  local n=0 id
  for id in $(xwininfo -root -tree | grep '("merlodisc"' | grep ' 1280x800+0+0' | awk '{print $1}'); do
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' && n=$((n + 1))
  done
  echo "$n"
}
is_fullscreen() { [ "$(fullscreen_windows)" -ge 1 ]; }
not_fullscreen() { [ "$(fullscreen_windows)" -eq 0 ]; }
titled() { window_titles | grep -qxF -- "$1"; }

"$bin/merlodisc" "$work/first movie.mpg" "$work/second.mpg" >"$work/player.log" 2>&1 &
pid=$!
wait_for_title "first movie - [1/2]"
main=$(window_id "first movie - [1/2]")
await "the movie does not play" is_status Playing
focus "$main"

key space
await "Space did not pause" is_status Paused
key space
await "Space did not play on" is_status Playing

# The track bar has the keyboard: Left is its own second.
player position 30
await "the movie did not go to 0:30" near 30.3 0.5
key Left
await "Left on the track bar did not go back its second" near 29.8 0.7

# The picture clicked: the keys of the window.
read -r x y w h < <(client_geometry "$main")
xdotool mousemove $((x + w / 2)) $((y + (h - 109) / 2)) click 1
player position 30
await "the movie did not go to 0:30" near 30.3 0.5
key Right
await "Right did not go on 5 s" near 35.5 1
key Left
await "Left did not go back 5 s" near 30.5 1
player position 20
await "the movie did not go to 0:20" near 20.3 0.5
key shift+Right
await "Shift+Right did not go on a minute" near 80.5 1
key shift+Left
await "Shift+Left did not go back a minute" near 21 1.5

# The volume: two steps down, one up with the wheel, then mute.
key Down Down
xdotool mousemove $((x + w / 2)) $((y + (h - 109) / 2)) click 4
key m
settings="$XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini"
volume_is() { grep -q "^ActiveMovie\\\\Volume=$1$" "$settings" 2>/dev/null && grep -q '^ActiveMovie\\Mute=true$' "$settings"; }
await "the volume is not 95% and muted: $(grep -i -e volume -e mute "$settings" 2>/dev/null | tr '\n' ' ')" volume_is 95

# Full screen and back.
key f
await "F did not go full screen" is_fullscreen
xdotool key Escape
await "Escape did not leave full screen" not_fullscreen

# The designed keys.
key z
await "Z did not pause" is_status Paused
key v
await "V did not go to the next movie" titled "second - [2/2]"
key c
await "C did not go back" titled "first movie - [1/2]"
key x
await "X did not stop" is_status Stopped
key z
await "Z did not play" is_status Playing

wmctrl -i -c "$main"
wait_for_exit "$pid" 20 || fail "the player did not end"
grep -i "sanitizer\|runtime error" "$work/player.log" && fail "sanitizer report"
echo "keys: ok"
