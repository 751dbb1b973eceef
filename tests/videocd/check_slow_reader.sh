#!/usr/bin/env bash
# A disc image whose reader takes 8 s to answer, as a slow drive or a large
# image on a network share does: under a window manager and a private
# session bus, the main window answers the pings a window manager sends
# within 100 ms (longer on a machine busier than its cores: answer_bound_ms)
# all the while the image is added, and its tracks then play.
# The player runs from a folder of its own, beside a reader that waits
# before it reads.
with_bus=1
source "$(dirname "$0")/../support/desktop.sh"
start_window_manager
# Without OpenGL: the server's software OpenGL holds the player's connection
# to it whenever a movie starts, which a window manager's ping would count.
export MERLO_VIDEO_RENDER=software

programs="$work/the player's \"own\" folder"
mkdir -p "$programs"
cp "$bin/merlodisc" "$programs/"
# Only its first run waits: the one that reads the disc's tracks.
cat >"$programs/merlodisc-discinfo" <<SCRIPT
#!/bin/sh
if mkdir '$work/reader started' 2>/dev/null; then
  sleep 8
  : >'$work/reader answered'
fi
exec '$bin/merlodisc-discinfo' "\$@"
SCRIPT
chmod +x "$programs/merlodisc-discinfo"

start player "$programs/merlodisc" "$media/long.mpg"
player_pid=$started
main=$(window_of "long - [1/1]")
wait_for is Playing player status

# More than a second after the start: a new opening, not the end of the
# start's own (the scenario's own time, not a wait for anything).
sleep 1.2
began=$(now_us)
pinged "$main" Launch 1 "$media/vcd/disc.cue" || fail "the pings did not run: $pinged_out"
out=$pinged_out
took_ms=$((($(now_us) - began) / 1000))
echo "adding the image: $out, $took_ms ms (bound $pinged_bound ms)" >&2
ours "$player_pid" || fail "the player ended while the image was added"
[ -e "$work/reader answered" ] || fail "the slow reader never answered: $out"
grep -q "never done" <<<"$out" && fail "the image's tracks did not play"
[ "$took_ms" -ge 8000 ] || fail "the image was added in $took_ms ms, before its reader answered"
[ "$pinged_worst" -lt "$pinged_bound" ] \
  || fail "the window did not answer for $pinged_worst ms while the image was added (the bound: $pinged_bound ms)"
tracks() { shown_titles | grep -qE '^AVSEQ0[12] - \[[12]/2\]$' || { echo "the list is not the image's two tracks"; return 1; }; }
wait_for tracks
echo "slow reader: ok"
