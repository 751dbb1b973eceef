#!/usr/bin/env bash
# Movies whose length the engine cannot tell play to their end under a real
# X server: an MPEG-1 picture stream without its container and a program
# stream followed by 20 MB of zeros each play whole and the list moves on;
# a movie followed by a 20 GB tail of zeros plays.
source "$(dirname "$0")/../support/desktop.sh"
start_window_manager
program="$bin/../tests/desktop_unknownlength"

ffmpeg -nostdin -loglevel error -i "$media/pattern.mpg" -an -c:v copy -f mpeg1video "$work/pattern stream.m1v" \
  || fail "ffmpeg could not make the picture stream"
{ cat "$media/pattern.mpg"; head -c 20000000 /dev/zero; } >"$work/zero tail.mpg"
cp "$media/long.mpg" "$work/sparse tail.mpg"
truncate -s +20G "$work/sparse tail.mpg"

printf '"%s"\r\n"%s"\r\n"%s"\r\n' "$work/pattern stream.m1v" "$work/zero tail.mpg" "$media/red.mpg" >"$work/list.mls"
MERLO_LIST="$work/list.mls" "$program" eachPlaysToItsEndAndTheListMovesOn >"$work/list.log" 2>&1 \
  || { cat "$work/list.log"; fail "the list of movies of unknown length"; }

printf '"%s"\r\n' "$work/sparse tail.mpg" >"$work/sparse.mls"
MERLO_LIST="$work/sparse.mls" "$program" playsBeforeASparseTail >"$work/sparse.log" 2>&1 \
  || { cat "$work/sparse.log"; fail "the movie before a sparse tail"; }
echo "unknown length: ok"
