# Sourced by the desktop checks: starts a private X server and cleans up.
# After it: DISPLAY is set, and kill_all runs on exit.
set -euo pipefail
pids=()
work=$(mktemp -d)
kill_all() {
  # Only what still runs as this shell's job: a process that ended earlier
  # may have left its number to another test's process, its X server say.
  local live
  live=$(jobs -pr)
  [ -z "$live" ] || kill $live 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap kill_all EXIT
# stop_job PID: ends a job of this shell that still runs. A number whose job
# has ended may already belong to another check's process, never to be killed.
stop_job() {
  local p
  for p in $(jobs -pr); do [ "$p" = "$1" ] && { kill "$1" 2>/dev/null || true; break; }; done
  wait "$1" 2>/dev/null || true
}
# XVFB_SCREEN, set before sourcing, sizes the screen (1280x800x24).
# Each check's server takes a display number of its own, picked at random
# from a wide range, so that checks running side by side never share one.
start_x() {
  local n=$((RANDOM % 30000 + 100))
  # -noreset: a server that resets when its last client goes (each xwininfo
  # of the checks is one) turns away whoever connects meanwhile.
  # MERLO_XVFB_ARGS: more options for the server, such as an extension it goes without.
  # shellcheck disable=SC2086
  Xvfb ":$n" -screen 0 "${XVFB_SCREEN:-1280x800x24}" -nolisten tcp -noreset ${MERLO_XVFB_ARGS:-} >>"$work/xvfb.log" 2>&1 &
  xpid=$!
  pids+=($xpid)
  DISPLAY=":$n"
  # The display is ours once its lock names our server: a server already on
  # that number would answer too, and then go away with its own check.
  for _ in $(seq 100); do
    kill -0 "$xpid" 2>/dev/null || return 1   # the number was taken
    if [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock")" = "$xpid" ] \
       && xwininfo -root -display "$DISPLAY" >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}
for _ in $(seq 20); do
  start_x && break
  stop_job "$xpid"
done
export DISPLAY
unset QT_QPA_PLATFORM
# Whole-program runs load audio plugins that are unloaded before the leak
# report, so their allocations cannot be told apart; the unit tests check leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME"; chmod 700 "$XDG_RUNTIME_DIR"
# The user's own session bus stays out of reach unless a check made a private
# one; an address that leads nowhere also keeps a bus from being started.
[ "${MERLO_PRIVATE_BUS:-}" = 1 ] || export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"

# root_tree: the window tree as xwininfo lists it. A window that goes away
# while it is being listed (a tooltip, a window being made) breaks the
# listing off: it is read again, a few times.
root_tree() {
  local out
  for _ in 1 2 3 4 5; do
    out=$(xwininfo -root -tree 2>/dev/null) && break
  done
  printf '%s\n' "$out"
}

# window_titles: the titles of the top-level windows named merlodisc (the
# native windows inside them, such as the video's, are left out)
window_titles() {
  root_tree | awk '
    { match($0, /^ */); indent = RLENGTH }
    inside && indent <= depth { inside = 0 }
    /\("merlodisc"/ && !inside { print; inside = 1; depth = indent }' |
    sed -E 's/^ *0x[0-9a-f]+ "(.*)": \(.*/\1/' || true
}

# wait_for_title TEXT [SECONDS]
wait_for_title() {
  local want=$1 limit=${2:-30}
  for _ in $(seq $((limit * 10))); do
    window_titles | grep -qxF -- "$want" && return 0
    sleep 0.1
  done
  echo "no window titled '$want'; windows: $(window_titles | tr '\n' '|')" >&2
  # What the programs of the check said, for the failure's cause.
  local log
  for log in "$work"/*.log; do
    [ -f "$log" ] && { echo "--- $log" >&2; grep -v '^QDEBUG' "$log" | tail -n 20 >&2; }
  done
  return 1
}

# start_window_manager: runs openbox on the display, as a desktop would have
# one (frames, maximising, the close button); waits until it manages windows.
start_window_manager() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "the window manager did not start:" >&2; cat "$work/openbox.log" >&2
  return 1
}

# client_geometry ID: "X Y W H" of the window's client area on the screen
client_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'
}

# wait_for_exit PID SECONDS: true when the process ended in time
wait_for_exit() {
  local pid=$1 limit=${2:-30}
  for _ in $(seq $((limit * 10))); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

# window_id TITLE: the id of the top-level window with that title, or nothing
# (awk reads to the end: an early exit would break the pipe under pipefail)
window_id() { root_tree | awk -v t="\"$1\": (" 'index($0, t) && !id { id = $1 } END { if (id) print id }'; }

fail() { echo "$*" >&2; exit 1; }
