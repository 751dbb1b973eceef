#!/usr/bin/env bash
# Started as a user would on a machine with no sound device, on both video
# paths: playing a clip writes none of the complaints of sound libraries
# looking for a device that is not there, nor of hardware decoders being
# looked for, on standard error; asked by MERLO_MPV_LOG, the engine tells more.
source "$(dirname "$0")/../support/desktop.sh"
mkdir -p "$XDG_CONFIG_HOME/Merlo/MerloDisc"

# play LOG: plays a short clip to its end ("/play" with Loop stored)
play() {
  printf '[Main]\nCheckBoxLoop.Checked=true\n' >"$XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini"
  timeout 60 "$bin/merlodisc" /play "$media/red-short.mpg" >"$work/$1.log" 2>&1 || fail "the player failed ($1)"
}

for path in opengl software; do
  if [ "$path" = software ]; then export MERLO_VIDEO_RENDER=software; else unset MERLO_VIDEO_RENDER; fi
  play "$path"
  if grep -E 'ALSA lib|pw\.conf|libcuda|jack|\[ao|Suspected software renderer|sanitizer|runtime error' "$work/$path.log"; then
    fail "$path path: noise on standard error"
  fi
  MERLO_MPV_LOG=v play "$path-verbose"
  grep -q '^\[cplayer\] v: ' "$work/$path-verbose.log" || fail "$path path: MERLO_MPV_LOG=v told nothing more"
  echo "engine messages, $path path: ok"
done
