#!/usr/bin/env bash
# At the end of a run the installed saver hands the X server its wait time:
# the server's timeout at the start, in whole minutes, times 60.
source "$(dirname "$0")/lib/desktop_run.bash"
install_product
start_x_server
# Xvfb puts its settings back when its last client goes; this one stays.
xprop -root -spy >/dev/null 2>&1 &
holder_pid=$!
trap 'kill $holder_pid 2>/dev/null || true; cleanup' EXIT

xset s 125
start_saver
xdotool key --clearmodifiers a
expect_clean_exit "a key press"
timeout=$(xset q | awk '/timeout:/ { print $2; exit }')
[ "$timeout" = 120 ] || fail "the X server's timeout is $timeout after a run that read 125 s, not 120"
echo "desktop run: 125 s read as 2 minutes, the X server's timeout is 120 s after the run"
