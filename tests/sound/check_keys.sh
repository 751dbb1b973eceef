#!/usr/bin/env bash
# The keys other players' users reach for, sent through the X server to the
# main window under a window manager: Space pauses and plays; with the
# picture clicked (the keyboard then leaves the track bar) Left and Right go
# 5 s back and on, with Shift a minute; on the track bar, which has the
# keyboard after Play, Left keeps its own one second; Up, Down and the wheel
# over the picture change the volume by 5%, M mutes, and both are kept as
# the Configure dialog keeps them; F goes full screen and Escape leaves it;
# and Z, X, C and V still do what they did.
bin=$1 media=$2
source "$(dirname "$0")/../support/privatebus.sh"
source "$(dirname "$0")/../support/xvfb.sh"
source "$(dirname "$0")/../support/soundserver.sh"
start_window_manager

cp "$media/left-right.mpg" "$work/first movie.mpg"
cp "$media/red.mpg" "$work/second.mpg"
mp() { playerctl -p merlodisc "$@" 2>/dev/null; }
position() { mp position || echo -1; }
near() { awk -v p="$(position)" -v w="$1" -v t="$2" 'BEGIN { exit !(p >= 0 && p - w <= t && w - p <= t) }'; }
is_status() { [ "$(mp status)" = "$1" ]; }
wait_for() {
  local what=$1; shift
  for _ in $(seq 150); do "$@" && return 0; sleep 0.1; done
  fail "$what (position $(position), status $(mp status), windows: $(window_titles | tr '\n' '|'))"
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
pids+=($!)
player=$!
wait_for_title "first movie - [1/2]"
main=$(window_id "first movie - [1/2]")
wait_for "the movie does not play" is_status Playing
for _ in $(seq 50); do
  wmctrl -i -a "$main"
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$((main))" ] && break
  sleep 0.1
done

key space
wait_for "Space did not pause" is_status Paused
key space
wait_for "Space did not play on" is_status Playing

# The track bar has the keyboard: Left is its own second.
mp position 30
wait_for "the movie did not go to 0:30" near 30.3 0.5
key Left
wait_for "Left on the track bar did not go back its second" near 29.8 0.7

# The picture clicked: the keys of the window.
read -r x y w h < <(client_geometry "$main")
xdotool mousemove $((x + w / 2)) $((y + (h - 109) / 2)) click 1
mp position 30
wait_for "the movie did not go to 0:30" near 30.3 0.5
key Right
wait_for "Right did not go on 5 s" near 35.5 1
key Left
wait_for "Left did not go back 5 s" near 30.5 1
mp position 20
wait_for "the movie did not go to 0:20" near 20.3 0.5
key shift+Right
wait_for "Shift+Right did not go on a minute" near 80.5 1
key shift+Left
wait_for "Shift+Left did not go back a minute" near 21 1.5

# The volume: two steps down, one up with the wheel, then mute.
key Down Down
xdotool mousemove $((x + w / 2)) $((y + (h - 109) / 2)) click 4
key m
settings="$XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini"
volume_is() { grep -q "^ActiveMovie\\\\Volume=$1$" "$settings" 2>/dev/null && grep -q '^ActiveMovie\\Mute=true$' "$settings"; }
wait_for "the volume is not 95% and muted: $(grep -i -e volume -e mute "$settings" 2>/dev/null | tr '\n' ' ')" volume_is 95

# Full screen and back.
key f
wait_for "F did not go full screen" is_fullscreen
xdotool key Escape
wait_for "Escape did not leave full screen" not_fullscreen

# The designed keys.
key z
wait_for "Z did not pause" is_status Paused
key v
wait_for "V did not go to the next movie" titled "second - [2/2]"
key c
wait_for "C did not go back" titled "first movie - [1/2]"
key x
wait_for "X did not stop" is_status Stopped
key z
wait_for "Z did not play" is_status Playing

wmctrl -i -c "$main"
wait_for_exit "$player" 20 || fail "the player did not end"
grep -i "sanitizer\|runtime error" "$work/player.log" && fail "sanitizer report"
echo "keys: ok"
