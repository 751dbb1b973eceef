# Sourced by the sound checks after desktop.sh: a PulseAudio server of the
# check's own with a null sink, as a desktop would route a player's sound,
# whose monitor the check records. Works as root and without a session:
# the server runs in the check's folder, with a socket there and no cookie.
# After it: PULSE_SERVER and PULSE_CLIENTCONFIG are set; record_start,
# record_seconds and heard are the check's ears.
sound_sink=merlotest
sound_rate=48000
mkdir -p "$work/pulse"
printf 'autospawn = no\n' >"$work/pulse/client.conf"
export PULSE_CLIENTCONFIG="$work/pulse/client.conf"
export PULSE_SERVER="unix:$work/pulse/native"
HOME="$work/pulse" pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --system=no \
  --disallow-module-loading --log-target="file:$work/pulse/server.log" \
  -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
  -L "module-null-sink sink_name=$sound_sink rate=$sound_rate channels=2" >/dev/null 2>&1 &
pids+=($!)
sound_pid=$!
for _ in $(seq 100); do pactl list short sinks 2>/dev/null | grep -q "$sound_sink" && break; sleep 0.1; done
pactl list short sinks 2>/dev/null | grep -q "$sound_sink" \
  || { cat "$work/pulse/server.log" >&2; fail "the sound server did not start"; }
pactl set-default-sink "$sound_sink" >/dev/null

# record_start: records the sink's monitor into $work/heard.raw from now on.
record_start() {
  : >"$work/heard.raw"
  parec -d "$sound_sink.monitor" --format=s16le --channels=2 --rate=$sound_rate --raw >"$work/heard.raw" 2>/dev/null &
  pids+=($!)
  record_pid=$!
}
# record_seconds: how long the recording is now
record_seconds() { echo "$(stat -c %s "$work/heard.raw") $sound_rate" | awk '{printf "%.3f", $1 / 4 / $2}'; }
# levels FROM TO F...: the tones' levels on each side between two times of the recording
levels() { "$bin/merlo-tones" "$work/heard.raw" "$sound_rate" "$@"; }
# heard LEFT RIGHT: the last second of sound holds the tone LEFT on the left
# and RIGHT on the right, and nothing of the other of the two (the tones
# named in $tones); "both" stands for both tones.
tones=${tones:-440 880}
heard_now() {
  local want_left=$1 want_right=$2 now from to
  now=$(record_seconds)
  from=$(awk -v n="$now" 'BEGIN {printf "%.3f", n - 1.1}')
  to=$(awk -v n="$now" 'BEGIN {printf "%.3f", n - 0.1}')
  levels "$from" "$to" $tones >"$work/levels.txt"
  awk -v l="$want_left" -v r="$want_right" -v tones="$tones" '
    function ok(side, want,    n, t, i, level, f, split_) {
      n = split(tones, t, " ")
      for (i = 1; i <= n; i++) {
        level = levels[side, t[i]]
        if (want == "both" || want == t[i]) { if (level < 0.02) return 0 }
        else if (level > 0.005) return 0
      }
      return 1
    }
    $1 == "left" || $1 == "right" {
      for (i = 2; i <= NF; i++) { split($i, kv, "="); levels[$1, kv[1]] = kv[2] }
    }
    END { exit !(ok("left", l) && ok("right", r)) }' "$work/levels.txt"
}
# wait_heard LEFT RIGHT [SECONDS]: polls until heard_now holds
wait_heard() {
  local limit=${3:-10}
  for _ in $(seq $((limit * 5))); do heard_now "$1" "$2" && return 0; sleep 0.2; done
  echo "heard, not $1 left and $2 right:" >&2; cat "$work/levels.txt" >&2
  return 1
}
