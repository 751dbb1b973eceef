#!/usr/bin/env bash
# Under a real X server with a window manager: a Video CD with menus opens
# on its menu, the digit keys and Backspace sent through the X server play
# its tracks and come back to it, and with the menus turned off (Alt+M) the
# disc plays its tracks in order (desktop_discmenus.cpp).
bin=$1
source "$(dirname "$0")/../support/desktop.sh"
start_window_manager
"$bin/../tests/desktop_discmenus" >"$work/menus.log" 2>&1 || { cat "$work/menus.log"; exit 1; }
echo "disc menus: ok"
