# The session the playback benchmarks run in, sourced by their scripts: a
# work folder, the user the programs are measured as, a private X server (with
# a window manager when asked) and one PulseAudio server whose null sink
# every program plays to. VLC refuses to run as root: run as root, everything
# (the servers too) runs as the user nobody, so that all programs are
# measured alike. Sets work, user, as_user, DISPLAY, XDG_RUNTIME_DIR,
# PULSE_SERVER, PULSE_CLIENTCONFIG and bench_sink; cleans up on exit.
work=$(mktemp -d)
chmod 755 "$work"
session_pids=()
session_cleanup() {
  for p in "${session_pids[@]:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap session_cleanup EXIT

# as_user CMD...: becomes CMD, run as the user the programs are measured as.
# It replaces the shell it runs in: call it in the background or a subshell,
# so that the number of the job is the program's.
if [ "$(id -u)" = 0 ]; then
  user=nobody
  as_user() {
    exec setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups --inh-caps=-all \
      env HOME="$work/home" "$@"
  }
else
  user=$(id -un)
  as_user() { exec env HOME="$work/home" "$@"; }
fi
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
chown "$user" "$work/home" "$work/runtime"

# session_poll CMD...: true once CMD is, looked at every 0.1 s for 10 s
session_poll() {
  local _
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}

# A private X server, so that no other window covers the pictures polled.
exec 3>"$work/display"
(as_user Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1) &
session_pids+=($!)
exec 3>&-
session_poll test -s "$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$work/runtime"
# No session bus: none is started for the run, and none outlives it.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"

# session_window_manager: openbox on the X server, for benchmarks that act
# as a person does, through the window manager.
session_window_manager() {
  (as_user openbox --sm-disable >"$work/openbox.log" 2>&1) &
  session_pids+=($!)
  session_poll wm_running || { echo "openbox did not start" >&2; exit 1; }
}
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

# One sound server with a null sink: the programs' sound is played in time
# and thrown away, as a desktop's would be heard. Its socket lies in a folder
# every user reaches, with no cookie asked for, so that a program run as
# another user (VLC, which refuses root) plays to it as well. No client may
# start a server of its own instead.
bench_sink=merlobench
mkdir -p "$work/pulse"
chmod 755 "$work/pulse"
chown "$user" "$work/pulse"
printf 'autospawn = no\n' >"$work/pulse-client.conf"
chmod 644 "$work/pulse-client.conf"
export PULSE_CLIENTCONFIG="$work/pulse-client.conf"
(as_user pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --system=no \
   --log-target="file:$work/pulse/server.log" \
   -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
   -L "module-null-sink sink_name=$bench_sink sink_properties=device.description=MerloBench") &
session_pids+=($!)
export PULSE_SERVER="unix:$work/pulse/native"
sink_ready() { pactl list short sinks 2>/dev/null | grep -q "$bench_sink"; }
session_poll sink_ready \
  || { echo "the sound server did not start (log: $work/pulse/server.log)" >&2; cat "$work/pulse/server.log" >&2; exit 1; }
