#!/usr/bin/env bash
# A server of two screens, DISPLAY=:N.1: the saver shows on screen 1, which
# it covers whole, and screen 0 has no window of the saver. It ends on a
# key with exit 0 and the media under their stored names.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/monitors.bash"
install_product
start_x_server 1024x768 -screen 1 800x600x24
server=$DISPLAY
export DISPLAY=$server.1
start_saver
expect_windows_within 800x600+0+0 5
import -window root "$work/screen1.png"
expect_picture "$work/screen1.png" 800x600+0+0 "screen 1"
[ -z "$(DISPLAY=$server.0 saver_windows)" ] || fail "screen 0 has a window of the saver: $(DISPLAY=$server.0 saver_windows)"
xdotool key --clearmodifiers a
expect_clean_exit "a key press on screen 1"
expect_media_renamed_back
echo "DISPLAY=$server.1: the picture on screen 1, no window on screen 0"
