#!/usr/bin/env bash
# The player as a desktop sees it, under a real X server and a private session
# bus: the desktop files it writes at its start (and leaves alone at the next),
# media keys through playerctl, and F1's About window.
bin=$1 media=$2
source "$(dirname "$0")/../support/privatebus.sh"
source "$(dirname "$0")/../support/xvfb.sh"

# wait_for COMMAND...: until the command succeeds, at most 30 s
wait_for() {
  for _ in $(seq 300); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "timed out: $*"
}
player() { playerctl -p merlodisc "$@" 2>/dev/null; }
is() { [ "$("${@:2}")" = "$1" ]; }

# The desktop's screensaver, to see it held off and let go.
"$bin/merlo-fake-screensaver" >"$work/saver.log" 2>&1 &
pids+=($!)
wait_for grep -q ready "$work/saver.log"

# A folder with a blank and a quote: the desktop entry must name it whole.
dir="$work/my \"player\""
mkdir -p "$dir"
cp "$bin/merlodisc" "$dir/merlodisc"
"$dir/merlodisc" "$media/long.mpg" "$media/green.mpg" "$media/blue.mpg" >"$work/player.log" 2>&1 &
pids+=($!)
wait_for_title "long - [1/3]"

# The desktop files, and the databases refreshed from them.
entry="$XDG_DATA_HOME/applications/merlodisc.desktop"
wait_for test -s "$entry"
desktop-file-validate "$entry" || fail "desktop entry does not validate"
# In the file: the path quoted, its quotes escaped, and the escapes escaped.
esc=$(printf '%s' "$dir" | sed 's/"/\\\\"/g')
grep -qxF "Exec=\"$esc/merlodisc\" %F" "$entry" || fail "Exec: $(grep ^Exec= "$entry")"
grep -qxF "Exec=\"$esc/merlodisc\" %F /play" "$entry" || fail "Play action: $(grep ^Exec= "$entry")"
grep -q '^MimeType=application/x-merlodisc-movielist;' "$entry" || fail "no MIME type in the entry"
grep -qF '<glob pattern="*.mls"/>' "$XDG_DATA_HOME/mime/packages/merlodisc.xml" || fail "no glob"
wait_for test -s "$XDG_DATA_HOME/mime/application/x-merlodisc-movielist.xml"
grep -q '\*\.mls' "$XDG_DATA_HOME/mime/globs2" || fail "MIME database lacks the glob"
wait_for grep -q 'application/x-merlodisc-movielist=merlodisc.desktop' "$XDG_DATA_HOME/applications/mimeinfo.cache"
test -s "$XDG_DATA_HOME/icons/hicolor/scalable/apps/merlodisc.svg" || fail "no program icon"

# Media keys: the same commands as the buttons.
wait_for is Playing player status
[ "$(player metadata title)" = long ] || fail "title: $(player metadata title)"
player pause
wait_for is Paused player status
player play
wait_for is Playing player status
player next
wait_for_title "green - [2/3]"
wait_for is green player metadata title
wait_for is Playing player status
pos=$(player position)
[[ $pos =~ ^[0-9]+(\.[0-9]+)?$ ]] || fail "position: $pos"
case "$(player metadata xesam:url)" in file://*/green.mpg) ;; *) fail "url: $(player metadata xesam:url)" ;; esac
# Bad requests change nothing.
dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.merlodisc /org/mpris/MediaPlayer2 \
  org.mpris.MediaPlayer2.Player.SetPosition objpath:/org/merlodisc/track/0 int64:-5 >/dev/null
# An address it does not play is refused with an error that says why.
if out=$(dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.merlodisc /org/mpris/MediaPlayer2 \
  org.mpris.MediaPlayer2.Player.OpenUri string:https://example.org/x.mpg 2>&1); then
  fail "OpenUri of an https: address answered success"
fi
grep -q "NotSupported.*https:" <<<"$out" || fail "OpenUri of an https: address answered: $out"
sleep 0.5
wait_for_title "green - [2/3]" 1
[ "$(player status)" = Playing ] || fail "state changed by bad requests"

# Play holds the screensaver off, in full screen as in the window: pause
# lets go, play holds again, and entering or leaving full screen (a
# double-click on the picture) holds no second time and lets nothing go.
holds() { grep -c '^inhibit ' "$work/saver.log"; }
held() { tail -n 1 "$work/saver.log" | grep -q '^inhibit [0-9]* MerloDisc'; }
let_go() { tail -n 1 "$work/saver.log" | grep -q '^uninhibit '; }
fullscreen_shown() {
  local id
  for id in $(xwininfo -root -tree | grep '("merlodisc"' | grep ' 1280x800+0+0' | awk '{print $1}'); do
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}
windowed() { ! fullscreen_shown; }
wait_for held
n=$(holds)
main=$(window_id "green - [2/3]")
xdotool mousemove --window "$main" 150 150 click --repeat 2 --delay 80 1
wait_for fullscreen_shown
player pause
wait_for let_go
player play
wait_for held
xdotool mousemove 640 400 click --repeat 2 --delay 80 1
wait_for windowed
wait_for is Playing player status
sleep 0.5
held && [ "$(holds)" = $((n + 1)) ] || fail "screensaver calls: $(cat "$work/saver.log")"

# F1: the About window with the version line and a memory figure.
main=$(window_id "green - [2/3]")
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key F1
wait_for_title "About this program"
about=$(window_id "About this program")
# read_about: the window's text as OCR reads it, four times enlarged
read_about() {
  import -window "$about" "$work/about.png" 2>/dev/null || return 1
  convert "$work/about.png" -resize 400% -colorspace Gray "$work/about-big.png"
  tesseract "$work/about-big.png" "$work/about" >/dev/null 2>&1
  tr -s ' \n' ' ' <"$work/about.txt"
}
# The window may not be drawn yet when it is first mapped.
shown=""
for _ in $(seq 20); do
  shown=$(read_about || true)
  grep -q 'version 3\.0\.0\.0' <<<"$shown" && grep -qE '[0-9],[0-9]{3} KB' <<<"$shown" && break
  sleep 0.5
done
grep -q 'version 3\.0\.0\.0' <<<"$shown" || fail "no version line: $shown"
grep -qE '[0-9],[0-9]{3} KB' <<<"$shown" || fail "no memory figure: $shown"
xdotool windowfocus --sync "$about" 2>/dev/null || true
xdotool key Escape
wait_for bash -c '! xwininfo -root -tree | grep -q "\"About this program\""'

# Quit through the bus; the second start finds its files as they are.
stamps() { stat -c '%n %Y %i' "$entry" "$XDG_DATA_HOME/mime/packages/merlodisc.xml" "$XDG_DATA_HOME/mime/mime.cache"; }
before=$(stamps)
dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.merlodisc /org/mpris/MediaPlayer2 \
  org.mpris.MediaPlayer2.Quit >/dev/null
wait_for bash -c "! xwininfo -root -tree | grep -q '(\"merlodisc\"'"
sleep 1.1   # a rewrite within the same second would keep the time
"$dir/merlodisc" >"$work/second.log" 2>&1 &
pids+=($!)
wait_for_title "Video CD Player"
sleep 1
[ "$(stamps)" = "$before" ] || fail "files rewritten on the second start: $before / $(stamps)"
echo "desktop integration: ok"
