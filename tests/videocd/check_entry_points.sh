#!/usr/bin/env bash
# Under a real X server with a window manager: Page Down and Page Up on the
# focused main window step over a Video CD's entry points, and the picture's
# pop-up menu goes to the one chosen (desktop_entrypoints.cpp).
source "$(dirname "$0")/../support/desktop.sh"
start_window_manager
"$bin/../tests/desktop_entrypoints" >"$work/entries.log" 2>&1 || { cat "$work/entries.log"; fail "the entry points program failed"; }
echo "entry points: ok"
