#!/usr/bin/env bash
# Starts of the player while it runs, as a file manager makes them, under a
# real X server, a window manager and a private session bus: five quick
# starts, one file each, end with the five in the list in their order, also
# when the first of them starts the player; a start with a list, named
# relative to another folder, replaces the list, and the window comes to the
# front; without a bus, or with a player that cannot answer, a start ends by
# itself and the player is left as it was.
with_bus=1
source "$(dirname "$0")/../support/desktop.sh"

# url PATH: the address the player gives for a path, escaped byte by byte
url() {
  local LC_ALL=C s=$1 out="" c i
  for ((i = 0; i < ${#s}; i++)); do
    c=${s:i:1}
    case "$c" in [A-Za-z0-9/._~-]) out+=$c ;; *) out+=$(printf '%%%02X' "'$c") ;; esac
  done
  printf 'file://%s' "$out"
}
# stuck PID: what a start that did not end is doing, for the failure's record
stuck() {
  local t
  echo "start $1 still runs: $(tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null)"
  for t in /proc/"$1"/task/*; do
    echo "  thread $(cat "$t/comm" 2>/dev/null) in $(cat "$t/wchan" 2>/dev/null): $(grep State "$t/status" 2>/dev/null)"
    sed 's/^/    /' "$t/stack" 2>/dev/null | head -8
  done
}
# ended PID WHAT: the start PID ends in time, or the check fails saying what
ended() { wait_for_exit "$1" 15 || { stuck "$1" >&2; fail "$2 did not end"; }; }
# launch FOLDER NAME...: one start per name, from FOLDER, a moment apart, as
# a file manager opening several files makes them; the pids go to `launched`
launch() {
  local folder=$1 name
  shift
  launched=()
  for name; do
    (cd "$folder" && exec "$bin/merlodisc" "$name") >>"$work/launch.log" 2>&1 &
    launched+=($!)
    # The file manager's pace, not a wait for anything.
    sleep 0.05
  done
}
# in_order PATH...: the list holds these, in this order (walked with Next)
in_order() {
  local n=$# i=1 path
  for path; do
    wait_for is "$(url "$path")" player metadata xesam:url
    [ "$i" -lt "$n" ] && player next
    i=$((i + 1))
  done
}

# The full-screen window may have an X window of its own, never mapped, that
# no desktop shows (shown_titles leaves it out); a second player would be mapped.
start_window_manager
clips="$work/my \"clips\""
mkdir -p "$clips" "$work/lists dir"
names=("one 'a'" two three four "caf"$'\xe9'" 5")
for n in "${names[@]}"; do cp "$media/long.mpg" "$clips/$n.mpg"; done
paths=()
for n in "${names[@]}"; do paths+=("$clips/$n.mpg"); done

# The player not running yet: the first start becomes the player, the other
# four hand their files to it while it starts.
launch / "${paths[@]}"
main_pid=${launched[0]}
for p in "${launched[@]:1}"; do ended "$p" "a forwarded start"; done
wait_for_title "one 'a' - [1/5]" || fail "the five files are not in the list"
[ "$(shown_count)" -eq 1 ] || fail "windows: $(shown_titles | tr '\n' '|')"
wait_for is Playing player status
in_order "${paths[@]}"
echo "five starts, the player among them: ok"

# A list, named relative to the folder the start was made in; its entries
# relative to its own folder. It replaces the list and plays; the window,
# behind another one, comes to the front.
printf '"../my ""clips""/two.mpg",Second\r\n"../my ""clips""/three.mpg",Third\r\n' >"$work/lists dir/evening.mls"
start other "$bin/merlo-dragsource" "$clips/two.mpg"
wait_for has_window "drag source"
other=$(window_id "drag source")
xdotool windowactivate "$other"
wait_for is_active "$other"
launch "$work/lists dir" evening.mls
ended "${launched[0]}" "the start with a list"
wait_for_title "Second - [1/2]" || fail "the list did not replace the movies"
wait_for is Playing player status
main=$(window_id "Second - [1/2]")
wait_for is_active "$main"
echo "a list from another folder: ok"

# Five quick starts to the running player, relative names: the list is
# replaced by the first and the others are added, while the first plays on.
# Started more than a second after the last start: a new opening, not the
# end of the last one (the scenario's own time, not a wait for anything).
sleep 1.2
launch "$clips" "${names[@]/%/.mpg}"
for p in "${launched[@]}"; do ended "$p" "a forwarded start"; done
wait_for_title "one 'a' - [1/5]" || fail "the five files are not in the list"
wait_for is Playing player status
in_order "${paths[@]}"
echo "five starts to the running player: ok"

# Without a session bus the start ends at once and changes nothing.
before=$(shown_titles)
start=$(date +%s)
DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" timeout 20 "$bin/merlodisc" "$clips/two.mpg" >"$work/nobus.log" 2>&1 \
  || fail "the start without a bus ended with $?"
[ $(($(date +%s) - start)) -lt 10 ] || fail "the start without a bus did not end at once"
expect_nothing_for 1 is "$before" shown_titles

# A player that cannot answer (stopped) is given up after two seconds, and
# does not take the files when it goes on.
kill -STOP "$main_pid"
start=$(date +%s%N)
timeout 20 "$bin/merlodisc" "$clips/two.mpg" >"$work/stopped.log" 2>&1 || fail "the start ended with $?"
took=$((($(date +%s%N) - start) / 1000000))
kill -CONT "$main_pid"
[ "$took" -ge 1900 ] && [ "$took" -lt 10000 ] || fail "the start gave up after $took ms"
# Going on, the player finds the late call, refuses it, and plays on.
wait_for is Playing player status
expect_nothing_for 1.5 is "$before" shown_titles
echo "no bus, no answer: ok"
