#!/usr/bin/env bash
# The player as a desktop sees it, under a real X server and a private session
# bus: the desktop files it writes at its start (and leaves alone at the next),
# media keys through playerctl, and F1's About window.
with_bus=1
source "$(dirname "$0")/../support/desktop.sh"

# The desktop's screensaver, to see it held off and let go.
start saver "$bin/merlo-fake-screensaver"
wait_for grep -q ready "$work/saver.log"

# A folder with a blank and a quote: the desktop entry must name it whole.
dir="$work/my \"player\""
mkdir -p "$dir"
cp "$bin/merlodisc" "$dir/merlodisc"
start player "$dir/merlodisc" "$media/long.mpg" "$media/green.mpg" "$media/blue.mpg"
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
wait_for grep -q '\*\.mls' "$XDG_DATA_HOME/mime/globs2"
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
wait_for_title "green - [2/3]" || fail "Next did not bring the second movie"
wait_for is green player metadata title
wait_for is Playing player status
pos=$(player position)
[[ $pos =~ ^[0-9]+(\.[0-9]+)?$ ]] || fail "position: $pos"
case "$(player metadata xesam:url)" in file://*/green.mpg) ;; *) fail "url: $(player metadata xesam:url)" ;; esac
# Bad requests change nothing: answered, and nothing follows.
dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.merlodisc /org/mpris/MediaPlayer2 \
  org.mpris.MediaPlayer2.Player.SetPosition objpath:/org/merlodisc/track/0 int64:-5 >/dev/null
# An address it does not play is refused with an error that says why, and
# changes nothing.
if out=$(dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.merlodisc /org/mpris/MediaPlayer2 \
  org.mpris.MediaPlayer2.Player.OpenUri string:https://example.org/x.mpg 2>&1); then
  fail "OpenUri of an https: address answered success"
fi
grep -q "NotSupported.*https:" <<<"$out" || fail "OpenUri of an https: address answered: $out"
green_plays() { shows_title "green - [2/3]" && is Playing player status; }
expect_nothing_for 1 green_plays

# Play holds the screensaver off, in full screen as in the window: pause
# lets go, play holds again, and entering or leaving full screen (a
# double-click on the picture) holds no second time and lets nothing go.
holds() { grep -c '^inhibit ' "$work/saver.log"; }
calls() { tr '\n' '|' <"$work/saver.log"; }
held() { tail -n 1 "$work/saver.log" | grep -q '^inhibit [0-9]* MerloDisc' || { calls; return 1; }; }
let_go() { tail -n 1 "$work/saver.log" | grep -q '^uninhibit ' || { calls; return 1; }; }
held_once_more() { held && [ "$(holds)" = $((n + 1)) ] || { calls; return 1; }; }
fullscreen_shown() {
  local id
  for id in $(xwininfo -root -tree | grep '("merlodisc"' | grep ' 1280x800+0+0' | awk '{print $1}'); do
    viewable "$id" && return 0
  done
  echo "no window of the player covers the screen"
  return 1
}
windowed() { ! fullscreen_shown >/dev/null || { echo "a window covers the screen"; return 1; }; }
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
expect_nothing_for 1 held_once_more

# F1: the About window with the version line and a memory figure.
main=$(window_id "green - [2/3]")
keys_to "$main" F1
wait_for_title "About this program" || fail "F1 showed no About window"
about=$(window_id "About this program")
# about_reads: the window's text as OCR reads it, four times enlarged, has
# the version line and a memory figure (it may not be drawn yet when it is
# first mapped)
about_reads() {
  local text
  import -window "$about" "$work/about.png" 2>/dev/null || { echo "no screenshot"; return 1; }
  convert "$work/about.png" -resize 400% -colorspace Gray "$work/about-big.png"
  # One thread: on a busy machine its threads would wait for each other for tens of seconds.
  OMP_THREAD_LIMIT=1 tesseract "$work/about-big.png" "$work/about" >/dev/null 2>&1
  text=$(tr -s ' \n' ' ' <"$work/about.txt")
  grep -q 'version 3\.0\.0\.0' <<<"$text" && grep -qE '[0-9],[0-9]{3} KB' <<<"$text" && return 0
  echo "$text"
  return 1
}
wait_for -t 20 about_reads
keys_to "$about" Escape
about_gone() { ! shows_title "About this program" >/dev/null; }
wait_for about_gone

# Quit through the bus; the second start finds its files as they are. A
# rewrite, even within the same second, shows in the time (to the
# nanosecond) or the file (a new one takes the old one's place).
stamps() { stat -c '%n %.9Y %i' "$entry" "$XDG_DATA_HOME/mime/packages/merlodisc.xml" "$XDG_DATA_HOME/mime/mime.cache"; }
before=$(stamps)
dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.merlodisc /org/mpris/MediaPlayer2 \
  org.mpris.MediaPlayer2.Quit >/dev/null
no_player_window() { [ -z "$(top_windows)" ] || { window_titles; return 1; }; }
wait_for no_player_window
start second "$dir/merlodisc"
wait_for_title "Video CD Player" || fail "the second start showed no window"
# The files are written before the window shows; the databases would be
# refreshed just after.
expect_nothing_for 2 is "$before" stamps
echo "desktop integration: ok"
