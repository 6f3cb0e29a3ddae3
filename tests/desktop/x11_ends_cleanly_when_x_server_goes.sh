#!/usr/bin/env bash
# A logout takes the X server away under the running saver: it no longer
# dies at once (Xlib's exit 1) but winds up whole, as a key would end it
# (exit 0, not the wind-up bound's), with the media under their stored names
# and one line on standard error saying why.
source "$(dirname "$0")/lib/desktop_run.bash"
install_product
start_x_server 1024x768 -noreset  # keeps its settings when its last client leaves
start_saver

kill -9 "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=
expect_exit_within "the X server's end" 30 0
expect_media_renamed_back
[ "$(grep -c 'connection to the X server' "$work/saver.log")" -eq 1 ] || fail "no single line about the lost connection"
echo "desktop run: the X server's end wound the saver up, media renamed back"
