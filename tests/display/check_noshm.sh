#!/usr/bin/env bash
# The CPU path on an X server without shared memory (as one on another
# machine is): the same pictures as check_fullscreen.sh, sent through the
# connection instead.
export MERLO_XVFB_ARGS="-extension MIT-SHM" MERLO_VIDEO_PATHS=software
exec bash "$(dirname "$0")/check_fullscreen.sh" "$@"
