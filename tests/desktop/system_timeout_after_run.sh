#!/usr/bin/env bash
# At the end of a run the installed saver hands the X server its wait time:
# the server's timeout at the start, in whole minutes, times 60.
source "$(dirname "$0")/lib/desktop_run.bash"
install_product
# Xvfb would put its settings back each time its last client goes (xset's
# own exit, on a loaded machine, before the saver connects).
start_x_server 1024x768 -noreset

xset s 125
start_saver
xdotool key --clearmodifiers a
expect_clean_exit "a key press"
timeout=$(xset q | awk '/timeout:/ { print $2; exit }')
[ "$timeout" = 120 ] || fail "the X server's timeout is $timeout after a run that read 125 s, not 120"
echo "desktop run: 125 s read as 2 minutes, the X server's timeout is 120 s after the run"
