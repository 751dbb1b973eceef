#!/usr/bin/env bash
# Started under a language whose numbers have a decimal comma, the player
# still plays: numbers are the C way's before anything starts the engine,
# which refuses to start otherwise. With Loop ticked and "/play" it ends by
# itself once the movie has played.
bin=$1 media=$(cd "$2" && pwd)
source "$(dirname "$0")/../support/xvfb.sh"

# A German locale of our own: the machine need not have one made.
mkdir -p "$work/locale"
localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" >"$work/localedef.log" 2>&1 \
  || { echo "cannot make the German locale"; cat "$work/localedef.log"; exit 1; }
mkdir -p "$XDG_CONFIG_HOME/Merlo/MerloDisc"
printf '[Main]\nCheckBoxLoop.Checked=true\n' >"$XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini"
LOCPATH="$work/locale" LC_ALL=de_DE.UTF-8 "$bin/merlodisc" /play "$media/red.mpg" >"$work/player.log" 2>&1 &
pids+=($!)
player=$!
wait_for_title "red - [1/1]" 20
for _ in $(seq 300); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$player" 2>/dev/null; then
  echo "the player did not play to the end under de_DE.UTF-8; windows: $(window_titles | tr '\n' '|')"
  cat "$work/player.log"
  exit 1
fi
wait "$player" && rc=0 || rc=$?
[ "$rc" -eq 0 ] || { echo "the player ended with $rc"; cat "$work/player.log"; exit 1; }
if grep -q "Non-C locale" "$work/player.log"; then
  echo "the engine saw the German numbers"; cat "$work/player.log"; exit 1
fi
echo "numbers under a German locale: ok"
