# Sourced first by every desktop check: runs the check in a process group of
# its own under a private X server (and, with with_bus=1 set before, a
# private session bus), ends every process the check started however the
# check ends, and holds the helpers the checks share.
#
# Set before sourcing: with_bus=1 for a session bus of its own; XVFB_SCREEN
# for the screen (1280x800x24); MERLO_XVFB_ARGS for more server options.
# After it: DISPLAY, $work (a folder that goes with the check), and, unless
# the script set them, $bin and $media from its first two arguments.
#
# Waiting: a check never sleeps and then looks once. `wait_for COMMAND...`
# runs the command until it succeeds, with a bound, and fails saying what the
# command last printed; a predicate prints what it saw when it is false (see
# `is`). `expect_nothing_for SECONDS COMMAND...` is the one wait that looks
# the whole time: that nothing happens.
set -euo pipefail

# A session bus of its own, which ends with the check.
if [ "${with_bus:-}" = 1 ] && [ "${MERLO_PRIVATE_BUS:-}" != 1 ]; then
  export MERLO_PRIVATE_BUS=1
  exec dbus-run-session -- bash "$0" "$@"
fi
# A process group of its own: whatever the check starts, and whatever that
# starts, is in it and ends with the check, also when the check fails, is
# stopped or a process of it hangs.
if [ "$(cut -d' ' -f5 "/proc/$$/stat")" != "$$" ]; then
  exec perl -e 'setpgrp(0, 0) or die "setpgrp: $!"; exec { $ARGV[0] } @ARGV or die "$ARGV[0]: $!"' bash "$0" "$@"
fi

if [ -z "${bin:-}" ] && [ -d "${1:-}" ]; then bin=$(cd "$1" && pwd); fi
if [ -z "${media:-}" ] && [ -d "${2:-}" ]; then media=$(cd "$2" && pwd); fi
work=$(mktemp -d)
check=$(basename "$0" .sh)
check=${check#check_}

# now_us: microseconds on the wall clock
now_us() { local t=${EPOCHREALTIME//[!0-9]/}; echo $((10#$t)); }
# us SECONDS: microseconds in SECONDS ("2", "0.5")
us() {
  local whole=${1%%.*} frac
  frac=${1#"$whole"}; frac=${frac#.}000000
  echo $((10#${whole:-0} * 1000000 + 10#${frac:0:6}))
}

# members: the check's processes still running, the shell that asks left out
# (and the partners of a pipeline the check was started in, not its own)
members() {
  local f line pid state ppid pgid
  for f in /proc/[0-9]*/stat; do
    read -r line 2>/dev/null <"$f" || continue
    read -r state ppid pgid _ <<<"${line##*) }"
    pid=${f#/proc/}; pid=${pid%/stat}
    [ "$pgid" = $$ ] && [ "$pid" != $$ ] && [ "$pid" != "$BASHPID" ] && [ "$state" != Z ] &&
      [ "$ppid" != "$PPID" ] && echo "$pid"
  done
  return 0
}
# ours PID: the process runs and is the check's (a number that another
# check's process took over is not)
ours() {
  local line state pgid
  read -r line 2>/dev/null <"/proc/$1/stat" || return 1
  read -r state _ pgid _ <<<"${line##*) }"
  [ "$pgid" = $$ ] && [ "$state" != Z ]
}
gone() { ! ours "$1"; }

# what_runs: the check's processes, with what each waits in
what_runs() {
  local pid me=$BASHPID
  for pid in $(members); do
    [ "$pid" = "$me" ] && continue
    echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | cut -c1-160)"
    echo "    state $(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null), waits in $(cat "/proc/$pid/wchan" 2>/dev/null)"
  done
}

# The end of every check, however it comes: each process of the check is
# asked to end, killed if it has not after 10 s, and the folder goes. A
# sanitizer's report in any program's output fails a check that passed.
end_everything() {
  local rc=$? left i
  set +e
  trap - EXIT
  trap '' TERM INT HUP
  if [ "$rc" = 0 ] && grep -lE 'ERROR: (Address|Leak)Sanitizer|runtime error: ' "$work"/*.log >/dev/null 2>&1; then
    echo "a sanitizer's report:" >&2
    grep -hE -A12 'ERROR: (Address|Leak)Sanitizer|runtime error: ' "$work"/*.log | head -40 >&2
    rc=1
  fi
  left=$(members)
  if [ -n "$left" ]; then
    # shellcheck disable=SC2086
    kill -TERM $left 2>/dev/null
    for i in $(seq 100); do
      left=$(members)
      [ -z "$left" ] && break
      sleep 0.1
    done
    if [ -n "$left" ]; then
      echo "still running 10 s after the check asked them to end, killed:" >&2
      what_runs >&2
      # shellcheck disable=SC2086
      kill -KILL $left 2>/dev/null
      poll 2 is "" members >/dev/null
    fi
  fi
  # One that even a kill did not end (stuck in the kernel) is not waited for.
  [ -n "$(members)" ] || wait 2>/dev/null
  rm -rf "$work"
  exit "$rc"
}
trap end_everything EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# MERLO_CHECK_TIMEOUT (seconds, set by the build for each check): a little
# before CTest would kill the check without a word, the check tells what
# still runs and ends.
if [ -n "${MERLO_CHECK_TIMEOUT:-}" ]; then
  (
    trap - EXIT TERM INT HUP
    # A watchdog's bound, not a wait for something to look at.
    sleep $((MERLO_CHECK_TIMEOUT * 9 / 10))
    echo "the check has not ended after $((MERLO_CHECK_TIMEOUT * 9 / 10)) s; what runs:" >&2
    what_runs >&2
    me=$BASHPID
    kill -TERM $$
    for p in $(members); do [ "$p" = "$me" ] || kill -TERM "$p" 2>/dev/null; done
  ) &
fi

# fail TEXT...: the check fails, telling TEXT, the windows on the screen and
# what the programs of the check said last; with MERLO_SHOTS, a screenshot
# of the screen goes there.
fail() {
  echo "$*" >&2
  echo "windows: $(window_titles | tr '\n' '|')" >&2
  local log
  for log in "$work"/*.log; do
    [ -s "$log" ] || continue
    echo "--- $(basename "$log")" >&2
    grep -vE '^QDEBUG|ALSA|pw\.|libcuda' "$log" | tail -n 20 >&2
  done
  [ -n "${MERLO_SHOTS:-}" ] && shot failure
  exit 1
}

# poll SECONDS COMMAND...: runs the command every 0.1 s ($every, when set)
# until it succeeds, for at most SECONDS; true when it did. What it printed
# last is in $seen.
poll() {
  local end
  end=$(($(now_us) + $(us "$1")))
  shift
  while :; do
    seen=$("$@" 2>&1) && return 0
    [ "$(now_us)" -ge "$end" ] && return 1
    sleep "${every:-0.1}"
  done
}
# wait_for [-t SECONDS] [-i SECONDS] COMMAND...: until the command succeeds
# (at most 30 s; looked at every 0.1 s, or as often as -i says), or the
# check fails saying what the command last printed
wait_for() {
  local limit=30 every=0.1
  while :; do
    case "$1" in
      -t) limit=$2; shift 2 ;;
      -i) every=$2; shift 2 ;;
      *) break ;;
    esac
  done
  poll "$limit" "$@" || fail "waited $limit s for: $*; last seen: ${seen:-nothing}"
}
# expect_nothing_for SECONDS COMMAND...: a check that nothing happens: the
# command stays true the whole time, which this waits by design, or the
# check fails at once saying what it saw
expect_nothing_for() {
  local limit=$1 end
  end=$(($(now_us) + $(us "$1")))
  shift
  while :; do
    seen=$("$@" 2>&1) || fail "within $limit s, no longer true: $*; seen: ${seen:-nothing}"
    [ "$(now_us)" -ge "$end" ] && return 0
    sleep 0.1
  done
}
# is WANT COMMAND...: the command prints WANT; else what it printed is told
is() {
  local got
  got=$("${@:2}" 2>/dev/null) || true
  [ "$got" = "$1" ] && return 0
  echo "${got:-nothing}"
  return 1
}
# player ARGS...: playerctl for the player (the media interface)
player() { playerctl -p merlodisc "$@" 2>/dev/null; }

# start LOG COMMAND...: runs the command in the background, what it says in
# $work/LOG.log; its process number is in $started
start() {
  "${@:2}" >>"$work/$1.log" 2>&1 &
  started=$!
}
# start_player LOG ARGS...: the program in $bin on those arguments
start_player() { start "$1" "$bin/merlodisc" "${@:2}"; }
# stop PID: ends that process of the check (killed if it has not ended 10 s
# after being asked) and waits for it
stop() {
  ours "$1" || { wait "$1" 2>/dev/null || true; return 0; }
  kill -TERM "$1" 2>/dev/null || true
  if ! poll 10 gone "$1"; then
    echo "process $1 did not end 10 s after TERM; killed" >&2
    kill -KILL "$1" 2>/dev/null || true
  fi
  wait "$1" 2>/dev/null || true
}
# wait_for_exit PID SECONDS: true when the process ended in time
wait_for_exit() { poll "${2:-30}" gone "$1"; }

# XVFB_SCREEN sizes the screen (1280x800x24). Each check's server takes a
# display number of its own, picked at random from a wide range, so that
# checks running side by side never share one.
start_x() {
  local n=$((RANDOM % 30000 + 100)) xpid
  # -noreset: a server that resets when its last client goes (each xwininfo
  # of the checks is one) turns away whoever connects meanwhile.
  # shellcheck disable=SC2086
  Xvfb ":$n" -screen 0 "${XVFB_SCREEN:-1280x800x24}" -nolisten tcp -noreset ${MERLO_XVFB_ARGS:-} >>"$work/xvfb.out" 2>&1 &
  xpid=$!
  DISPLAY=":$n"
  # The display is ours once its lock names our server: a server already on
  # that number would answer too, and then go away with its own check.
  server_up() {
    ours "$xpid" || { echo "the number was taken"; return 0; }
    [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock")" = "$xpid" ] && xwininfo -root -display "$DISPLAY" >/dev/null 2>&1
  }
  if poll 10 server_up && ours "$xpid"; then return 0; fi
  stop "$xpid"
  return 1
}
export DISPLAY
for _ in $(seq 20); do start_x && break; done
xwininfo -root >/dev/null 2>&1 || { cat "$work/xvfb.out" >&2; fail "no X server"; }
unset QT_QPA_PLATFORM
# Whole-program runs load audio plugins that are unloaded before the leak
# report, so their allocations cannot be told apart; the unit tests check leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data"
# The movies the player remembers are each check's own too.
export XDG_STATE_HOME="$work/state"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
# The user's own session bus stays out of reach unless a check made a private
# one; an address that leads nowhere also keeps a bus from being started.
[ "${MERLO_PRIVATE_BUS:-}" = 1 ] || export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"

# start_window_manager: runs openbox on the display, as a desktop would have
# one (frames, maximising, the close button); waits until it manages windows.
start_window_manager() {
  start openbox openbox --sm-disable
  wait_for -t 10 wmctrl -m
}
with_window_manager() { wmctrl -m >/dev/null 2>&1; }

# --- Windows

# top_windows: "ID TITLE" of each top-level window named merlodisc (the
# native windows inside them, such as the video's, are left out)
# root_tree: the window tree as xwininfo lists it. A window that goes away
# while it is being listed (a tooltip, a window being made) breaks the
# listing off: it is read again, a few times.
root_tree() {
  local out="" _
  for _ in 1 2 3 4 5; do
    out=$(xwininfo -root -tree 2>/dev/null) && break
  done
  printf '%s\n' "$out"
}
top_windows() {
  root_tree | awk '
    { match($0, /^ */); indent = RLENGTH }
    inside && indent <= depth { inside = 0 }
    /\("merlodisc"/ && !inside { print; inside = 1; depth = indent }' |
    sed -nE 's/^ *(0x[0-9a-f]+) "(.*)": \(.*/\1 \2/p; s/^ *(0x[0-9a-f]+) \(has no name\): \(.*/\1 /p'
}
# window_titles: the titles of the player's top-level windows
window_titles() { top_windows | cut -d' ' -f2-; }
# window_id TITLE: the id of a window with that title, of any program, or nothing
# (awk reads to the end: an early exit would break the pipe under pipefail)
window_id() { root_tree | awk -v t="\"$1\": (" 'index($0, t) && !id { id = $1 } END { if (id) print id }'; }
# has_window TITLE: a window of that title is there (shown or not)
has_window() { [ -n "$(window_id "$1")" ] || { echo "no window titled '$1'"; return 1; }; }
# viewable ID: the window is mapped and shown
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# shown_windows: "ID TITLE" of the player's top-level windows on the screen
shown_windows() {
  local id title
  while read -r id title; do viewable "$id" && echo "$id $title"; done < <(top_windows)
  return 0
}
shown_titles() { shown_windows | cut -d' ' -f2-; }
# shown_count: how many windows of the player are on the screen
shown_count() { shown_windows | grep -c . || true; }
# shows_title TITLE: a window with that title is on the screen; else the titles are told
shows_title() {
  shown_titles | grep -qxF -- "$1" && return 0
  echo "windows on the screen: $(shown_titles | tr '\n' '|')"
  return 1
}
# wait_for_title TITLE [SECONDS]: until a window with that title is on the
# screen (30 s at most); false, telling the windows there are, when none comes
wait_for_title() {
  poll "${2:-30}" shows_title "$1" && return 0
  echo "no window titled '$1' within ${2:-30} s; $seen" >&2
  return 1
}
# window_of TITLE [SECONDS]: the id of the player's window with that title,
# once it is on the screen (use it as id=$(window_of TITLE): the check
# fails when none comes)
window_of() {
  wait_for_title "$1" "${2:-30}" || fail "no window '$1'"
  shown_windows | awk -v t="$1" 'substr($0, index($0, " ") + 1) == t && !id { id = $1 } END { if (id) print id }'
}
# no_window TITLE: no window of the player has that title
no_window() { ! window_titles | grep -qxF -- "$1" || { echo "the window '$1' is still there"; return 1; }; }
# client_geometry ID: "X Y W H" of the window's client area on the screen
client_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'
}
# geometry_is ID "X Y W H": the window's client area is there; else where it is is told
geometry_is() {
  local got
  got=$(client_geometry "$1")
  [ "$got" = "$2" ] && return 0
  echo "$got"
  return 1
}
# box_of ID: the shown window that the window ID holds as its box (a
# message box or a dialog: the window it is transient for)
box_of() {
  local id owner
  for id in $(xdotool search --onlyvisible --class merlodisc 2>/dev/null); do
    owner=$(xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -o '0x[0-9a-f]*$') || continue
    [ "$((owner))" = "$(($1))" ] && { echo "$id"; return 0; }
  done
  echo "no box of $1 on the screen"
  return 1
}
no_box_of() { ! box_of "$1" >/dev/null || { echo "a box of $1 is on the screen"; return 1; }; }
# menu_shown: a pop-up menu of the player is on the screen (a window it
# shows outside the window manager)
menu_shown() {
  local id
  for id in $(xdotool search --onlyvisible --class merlodisc 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
  done
  echo "no menu on the screen"
  return 1
}
no_menu_shown() { ! menu_shown >/dev/null; }

# --- The keyboard and the mouse, as a person uses them

# has_keyboard ID: the window (or one inside it) has the keyboard's focus
has_keyboard() {
  local focus
  focus=$(xdotool getwindowfocus 2>/dev/null) || { echo "no focus"; return 1; }
  [ "$((focus))" = "$(($1))" ] && return 0
  xwininfo -tree -id "$1" 2>/dev/null | grep -qi "^ *$(printf '0x%x' "$focus") " && return 0
  echo "the keyboard is with $(printf '0x%x' "$focus") $(xdotool getwindowname "$focus" 2>/dev/null || true)"
  return 1
}
# is_active ID: the window manager holds the window active
is_active() {
  local active
  active=$(xdotool getactivewindow 2>/dev/null) || { echo "no active window"; return 1; }
  [ "$active" = "$(($1))" ] && return 0
  echo "the active window is $(printf '0x%x' "$active") $(xdotool getwindowname "$active" 2>/dev/null || true)"
  return 1
}
# take_keyboard ID: gives the window the keyboard as a person does (through
# the window manager when there is one), once it is on the screen
take_keyboard() {
  viewable "$1" || { echo "not on the screen"; return 1; }
  has_keyboard "$1" >/dev/null && return 0
  # Without --sync, which would wait for ever on a window that never takes it.
  if with_window_manager; then
    xdotool windowactivate "$1" >/dev/null 2>&1 || true
  else
    xdotool windowfocus "$1" >/dev/null 2>&1 || true
  fi
  has_keyboard "$1"
}
# focus ID: until the window has the keyboard
focus() { wait_for -t 20 take_keyboard "$1"; }
# keys_to ID KEY...: the keys, typed into that window once it has the keyboard
keys_to() {
  local id=$1
  shift
  focus "$id"
  xdotool key --delay 40 "$@"
}

# file_url PATH: the file: address of the path, each byte but the
# unreserved ones and "/" percent-encoded
file_url() {
  printf 'file://%s\n' "$(perl -e '$_ = $ARGV[0]; s{([^A-Za-z0-9._~/-])}{sprintf("%%%02X", ord $1)}ge; print' -- "$1")"
}

# --- A window's answers to a window manager's pings

# answer_bound_ms: how long the main window may leave a ping unanswered:
# 100 ms (a window that a person sees answer; far from a measure of speed),
# longer on a machine with more work than cores, where a thread that has
# just worked waits its turn behind the others: times the load per core (the
# greater of the last minute's and the present one), at most 500 ms, well
# below the seconds a window held by a wait is gone for
answer_bound_ms() {
  awk -v cores="$(nproc)" '{ split($4, now, "/"); load = $1 > now[1] ? $1 : now[1]
    f = load / cores; if (f < 1) f = 1; if (f > 5) f = 5; printf "%d\n", 100 * f }' /proc/loadavg
}
# pinged WINDOW CALL COUNT [FILE...]: merlo-busflood on these (it pings the
# window while it makes the calls); what it said is in $pinged_out, its
# slowest answer in $pinged_worst (ms), and the bound of the machine's
# busiest moment meanwhile in $pinged_bound. False when it did not run.
pinged() {
  local sampler rc=0
  rm -f "$work/bound"
  (
    trap - EXIT TERM INT HUP
    most=0
    # A sampler's pace, not a wait for anything.
    while :; do b=$(answer_bound_ms); [ "$b" -le "$most" ] || { most=$b; echo "$most" >"$work/bound"; }; sleep 0.05; done
  ) &
  sampler=$!
  pinged_out=$("$bin/merlo-busflood" "$@" 2>&1) || rc=$?
  kill "$sampler" 2>/dev/null || true
  wait "$sampler" 2>/dev/null || true
  pinged_bound=$(cat "$work/bound" 2>/dev/null || answer_bound_ms)
  pinged_worst=$(sed -nE 's/^worst ([0-9]+) ms.*/\1/p' <<<"$pinged_out")
  return "$rc"
}

# --- The screen

# shot NAME [WINDOW]: a screenshot (of the screen, or of the window) in
# $work/NAME.png; with MERLO_SHOTS, a copy goes there
shot() {
  import -window "${2:-root}" "$work/$1.png" 2>/dev/null || return 1
  if [ -n "${MERLO_SHOTS:-}" ] && mkdir -p "$MERLO_SHOTS" 2>/dev/null; then
    cp "$work/$1.png" "$MERLO_SHOTS/$check-$1.png" 2>/dev/null || true
  fi
}
# pixel_of PICTURE X Y: "R G B" (0 to 255) of a point of a picture
pixel_of() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:
}
# pixel X Y: "R G B" of a point of the screen now
pixel() {
  import -window root -crop "1x1+$1+$2" +repage "$work/pixel.png" 2>/dev/null && pixel_of "$work/pixel.png" 0 0
}
# near "R G B" "R G B" [BY]: each of the colours' parts within BY (70) of the other's
near() {
  local a b by=${3:-70} i
  read -r -a a <<<"$1"
  read -r -a b <<<"$2"
  [ "${#a[@]}" = 3 ] && [ "${#b[@]}" = 3 ] || return 1
  for i in 0 1 2; do
    [ $((a[i] - b[i])) -le "$by" ] && [ $((b[i] - a[i])) -le "$by" ] || return 1
  done
}
# colour_at X Y "R G B" [BY]: the screen shows about that colour there; else what it shows is told
colour_at() {
  local got
  got=$(pixel "$1" "$2") || { echo "no screenshot"; return 1; }
  near "$got" "$3" "${4:-70}" && return 0
  echo "$got at $1,$2"
  return 1
}

# --- The quadrant clip on the video paths

# play_quadrants PATH: starts the player on the quadrant clip on that video
# path (opengl or software) and waits until the Movie page (the window less
# its PANEL-pixel panel, 109 unless set) shows it; sets player (its process)
# and main (its window).
play_quadrants() {
  if [ "$1" = software ]; then export MERLO_VIDEO_RENDER=software; else unset MERLO_VIDEO_RENDER; fi
  start_player "player-$1" "$media/quadrants.mpg"
  player=$started
  wait_for_title "quadrants - [1/1]" || fail "$1 path: the player did not start"
  main=$(window_id "quadrants - [1/1]")
  wait_for -t 20 page_shows_quadrants
}
# page_shows_quadrants: the Movie page shows the quadrant clip upright
page_shows_quadrants() {
  local x y w h
  read -r x y w h < <(client_geometry "$main")
  shot page || { echo "no screenshot"; return 1; }
  upright_in "$work/page.png" "$x" "$y" "$w" $((h - ${panel:-109}))
}
# upright_in SHOT X Y W H: the screenshot shows the quadrant clip upright in
# that area: red top left, lime top right, blue bottom left, yellow bottom
# right; else what a quarter shows is told
upright_in() {
  local shot=$1 x=$2 y=$3 w=$4 h=$5 corner cx cy r g b label want got
  for corner in "1 1 255 0 0 top-left" "3 1 0 255 0 top-right" "1 3 0 0 255 bottom-left" "3 3 255 255 0 bottom-right"; do
    read -r cx cy r g b label <<<"$corner"
    want="$r $g $b"
    got=$(pixel_of "$shot" $((x + w * cx / 4)) $((y + h * cy / 4)))
    near "$got" "$want" || { echo "the $label quarter shows $got, not $want (upside down or mirrored?)"; return 1; }
  done
}
# popup KEY: right-clicks the middle of the Movie page (the window less its
# PANEL-pixel panel, 109 unless set), then, once the menu is up, presses the
# item's accelerator; waits for the menu to go
popup() {
  local x y w h
  read -r x y w h < <(client_geometry "$main")
  xdotool mousemove $((x + w / 2)) $((y + (h - ${panel:-109}) / 2)) click 3
  wait_for -t 10 menu_shown
  xdotool key "$1"
  wait_for -t 10 no_menu_shown
}

# --- Drag and drop

# drag SOURCE-ARGS...: presses on a fresh merlo-dragsource window (offering
# SOURCE-ARGS) at the screen's top left, moves onto the player's window,
# which the check has placed at 400,200, in steps (the protocol needs
# motion), releases once the player has answered (for files, once it takes
# them); $work/drag.log tells what the source saw. The source stays up, as
# the target fetches the data after the drop: stop "$drag_source" after.
drag() {
  rm -f "$work/drag.log"
  start drag "$bin/merlo-dragsource" "$@"
  drag_source=$started
  wait_for has_window "drag source"
  xdotool windowmove --sync "$(window_id "drag source")" 0 0
  xdotool mousemove --sync 60 60 mousedown 1
  # A hand's pace: each step is a motion the protocol passes on.
  local p
  for p in 100 200 300 400 500 560 580; do xdotool mousemove --sync "$p" $((p / 2 + 60)); sleep 0.1; done
  xdotool mousemove --sync 580 330
  if [ "${1#/}" != "$1" ]; then
    wait_for grep -q taken "$work/drag.log"
  else
    # A refusal is no answer to wait for: the target says nothing new.
    sleep 0.3
  fi
  xdotool mouseup 1
  wait_for grep -qE 'dropped|refused' "$work/drag.log"
}
