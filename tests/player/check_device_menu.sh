#!/usr/bin/env bash
# Under a real X server, with mouse and keys: the Device submenu opened
# while still empty opens again once filled; Update Devices lists the two
# movie devices in the pop-up menu, choosing the other restarts the paused
# movie, and a volume set in the device's settings dialog is there again
# after the program is started anew.
source "$(dirname "$0")/../support/desktop.sh"
start_window_manager
program="$bin/../tests/desktop_devices"
# MERLO_SHOTS names a folder that keeps the screenshots for a look afterwards.
[ -n "${MERLO_SHOTS:-}" ] && { mkdir -p "$MERLO_SHOTS" 2>/dev/null || unset MERLO_SHOTS; }

# The submenu opened while empty, then filled, in a session of its own.
XDG_CONFIG_HOME="$work/config-empty" "$program" emptyDeviceMenuOpensOnceFilled >"$work/empty.log" 2>&1 \
  || { cat "$work/empty.log"; fail "the empty submenu"; }
"$program" updateDevicesListsTheTwoMovieDevices choosingTheOtherDeviceRestartsThePausedMovie \
  configureChangesTheVolume >"$work/first.log" 2>&1 || { cat "$work/first.log"; fail "the first run"; }
grep -q "^CurrentDevice=MPEGVideo" "$XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini" \
  || fail "the chosen device was not stored: $(cat "$XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini")"
"$program" volumeKeptAfterRestart >"$work/second.log" 2>&1 || { cat "$work/second.log"; fail "the second run"; }
echo "device menu: ok"
