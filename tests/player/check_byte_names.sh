#!/usr/bin/env bash
# A movie whose name is not valid UTF-8 (Latin-1 "é"), with blanks and
# quotes, plays: the name goes to the engine as the bytes it is.
bin=$1 media=$(cd "$2" && pwd)
source "$(dirname "$0")/../support/xvfb.sh"
name=$(printf '%s/lat\351 "quoted" name.mpg' "$work")
cp "$media/long.mpg" "$name"
printf '"%s",Latin\r\n' "$(printf '%s' "$name" | sed 's/"/""/g')" >"$work/list.mls"
"$bin/merlodisc" "$work/list.mls" >"$work/run.log" 2>&1 &
pids+=($!)
wait_for_title "Latin - [1/1]" 30 || { cat "$work/run.log"; exit 1; }
id=$(window_id "Latin - [1/1]")
# The clip's blue-grey picture (#336699) on the Movie page: the file was
# found and plays.
for _ in $(seq 50); do
  read -r x y w h < <(client_geometry "$id")
  pixel=$(import -window root -crop "1x1+$((x + w / 2))+$((y + (h - 109) / 2))" -depth 8 txt:- 2>/dev/null | tail -n1)
  rgb=$(printf '%s\n' "$pixel" | sed -nE 's/.*srgb\(([0-9]+),([0-9]+),([0-9]+)\).*/\1 \2 \3/p')
  read -r r g b <<<"${rgb:-x x x}" || true
  [[ "$b" =~ ^[0-9]+$ ]] || b=
  if [ -n "$b" ] && [ $((r - 51)) -le 20 ] && [ $((51 - r)) -le 20 ] && [ $((g - 102)) -le 20 ] && [ $((102 - g)) -le 20 ] \
     && [ $((b - 153)) -le 20 ] && [ $((153 - b)) -le 20 ]; then
    echo "byte names: ok"; exit 0
  fi
  sleep 0.1
done
echo "the movie did not play: $pixel"; cat "$work/run.log"; exit 1
