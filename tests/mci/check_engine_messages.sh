#!/usr/bin/env bash
# Started as a user would on a machine with no sound device, on both video
# paths: playing a clip writes none of the complaints of sound libraries
# looking for a device that is not there, nor of hardware decoders being
# looked for, on standard error; asked by MERLO_MPV_LOG, the engine tells more.
bin=$1 media=$2
source "$(dirname "$0")/../support/xvfb.sh"
mkdir -p "$XDG_CONFIG_HOME/Merlo/MerloDisc"

# play LOG: plays the short clip to its end ("/play" with Loop stored)
play() {
  printf '[Main]\nCheckBoxLoop.Checked=true\n' >"$XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini"
  timeout 60 "$bin/merlodisc" /play "$media/red.mpg" >"$1" 2>&1 || { echo "the player failed:"; cat "$1"; exit 1; }
}

for path in opengl software; do
  if [ "$path" = software ]; then export MERLO_VIDEO_RENDER=software; else unset MERLO_VIDEO_RENDER; fi
  play "$work/$path.log"
  if grep -E 'ALSA lib|pw\.conf|libcuda|jack|\[ao|Suspected software renderer|sanitizer|runtime error' "$work/$path.log"; then
    echo "$path path: noise on standard error"; exit 1
  fi
  MERLO_MPV_LOG=v play "$work/$path-verbose.log"
  grep -q '^\[cplayer\] v: ' "$work/$path-verbose.log" || { echo "$path path: MERLO_MPV_LOG=v told nothing more"; exit 1; }
  echo "engine messages, $path path: ok"
done
