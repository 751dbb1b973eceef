#!/usr/bin/env bash
# "--help" and "--version" print the usage and the version and end, with no
# display and with no window, also while a copy of the player runs (which is
# left as it was); a file of that name in the current folder is a movie.
with_bus=1
source "$(dirname "$0")/../support/desktop.sh"

# info NAME ARG...: runs the player without a screen from an empty folder;
# it must end by itself, with status 0, its output in $work/NAME.out
mkdir -p "$work/empty"
info() {
  local name=$1
  shift
  (cd "$work/empty" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/merlodisc" "$@") \
    >"$work/$name.out" 2>"$work/$name.err" &
  local pid=$!
  wait_for_exit "$pid" 15 || fail "merlodisc $* did not end"
  local rc=0
  wait "$pid" || rc=$?
  [ "$rc" = 0 ] || { cat "$work/$name.err" >&2; fail "merlodisc $* ended with $rc"; }
}

# The version the program file holds, as the About window shows it.
version=$(grep -ao 'FileVersion[0-9][0-9.]*' "$bin/merlodisc" | sed -n '1s/^FileVersion//p')
[ -n "$version" ] || fail "no version data in $bin/merlodisc"

info help --help
head -n 1 "$work/help.out" | grep -qx 'Usage: merlodisc \[/play\] \[FILE\]\.\.\.' \
  || { cat "$work/help.out" "$work/help.err"; fail "--help printed no usage"; }
grep -q -- '--version' "$work/help.out" || fail "the usage does not name --version"
info version --version
[ "$(head -n 1 "$work/version.out")" = "MerloDisc $version" ] \
  || { cat "$work/version.out" "$work/version.err"; fail "--version did not print the version $version"; }
info later "$media/red.mpg" --version
[ "$(head -n 1 "$work/later.out")" = "MerloDisc $version" ] || fail "--version after a movie did not print the version"

# While the player runs: the usage, and nothing handed over. A start of
# another movie right after replaces the list, as a start long after the
# last one does; a "--help" handed over would have come before it.
start_player player "$media/red.mpg"
running=$started
wait_for_title "red - [1/1]" 30 || fail "the player did not start"
# Past the second in which a start adds to what the one before it brought.
older_than_two() { [ "$(ps -o etimes= -p "$running" | tr -d ' ')" -ge 2 ] || { echo "started less than 2 s ago"; return 1; }; }
wait_for older_than_two
info beside --help
grep -q '^Usage: merlodisc' "$work/beside.out" || fail "--help beside a running copy printed no usage"
start_player second "$media/green.mpg"
wait_for_title "green - [1/1]" 30 || fail "the running copy took --help as a movie"
stop "$running"

# A file of that name in the current folder is a movie, as every argument.
mkdir -p "$work/named"
cp "$media/red.mpg" "$work/named/--help"
cp "$media/green.mpg" "$work/named/--version"
(cd "$work/named" && exec "$bin/merlodisc" --help --version) >"$work/named.log" 2>&1 &
wait_for_title "--help - [1/2]" 30 || fail "a file named --help was not taken as a movie"
grep -q 'Usage' "$work/named.log" && fail "the usage was printed for a file named --help"
echo "help and version: ok"
