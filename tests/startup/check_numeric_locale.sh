#!/usr/bin/env bash
# Started under a language whose numbers have a decimal comma, the player
# still plays: numbers are the C way's before anything starts the engine,
# which refuses to start otherwise. With Loop ticked and "/play" it ends by
# itself once the movie has played.
source "$(dirname "$0")/../support/desktop.sh"

# A German locale of our own: the machine need not have one made.
mkdir -p "$work/locale"
localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" >"$work/localedef.log" 2>&1 \
  || { echo "cannot make the German locale"; cat "$work/localedef.log"; exit 1; }
mkdir -p "$XDG_CONFIG_HOME/Merlo/MerloDisc"
printf '[Main]\nCheckBoxLoop.Checked=true\n' >"$XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini"
LOCPATH="$work/locale" LC_ALL=de_DE.UTF-8 start player "$bin/merlodisc" /play "$media/red.mpg"
player=$started
wait_for_title "red - [1/1]" 20 || fail "the player did not start under de_DE.UTF-8"
wait_for_exit "$player" 30 || fail "the player did not play to the end under de_DE.UTF-8"
wait "$player" && rc=0 || rc=$?
[ "$rc" -eq 0 ] || fail "the player ended with $rc"
grep -q "Non-C locale" "$work/player.log" && fail "the engine saw the German numbers"
echo "numbers under a German locale: ok"
