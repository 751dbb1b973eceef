#!/usr/bin/env bash
# Under a real X server, with mouse and keys: Update Devices lists the two
# movie devices in the pop-up menu, choosing the other restarts the paused
# movie, and a volume set in the device's settings dialog is there again
# after the program is started anew.
bin=$1
source "$(dirname "$0")/../support/xvfb.sh"
program="$bin/../tests/desktop_devices"
# MERLO_SHOTS names a folder that keeps the screenshots for a look afterwards.
[ -n "${MERLO_SHOTS:-}" ] && { mkdir -p "$MERLO_SHOTS" 2>/dev/null || unset MERLO_SHOTS; }

"$program" updateDevicesListsTheTwoMovieDevices choosingTheOtherDeviceRestartsThePausedMovie \
  configureChangesTheVolume >"$work/first.log" 2>&1 || { cat "$work/first.log"; exit 1; }
grep -q "^CurrentDevice=MPEGVideo" "$XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini" \
  || { echo "the chosen device was not stored"; cat "$XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini"; exit 1; }
"$program" volumeKeptAfterRestart >"$work/second.log" 2>&1 || { cat "$work/second.log"; exit 1; }
echo "device menu: ok"
