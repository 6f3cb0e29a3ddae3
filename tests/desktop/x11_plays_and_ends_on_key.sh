#!/usr/bin/env bash
# The installed screen saver in a real X server: it shows the video full
# screen, ends on a key press with exit code 0, and leaves the media under
# their stored names.
source "$(dirname "$0")/lib/desktop_run.bash"
install_product
start_x_server
start_saver

expect_picture_moves "the picture"

xdotool key --clearmodifiers a
expect_clean_exit "a key press"
expect_media_renamed_back
echo "desktop run: picture shown, ended on a key, exit 0, media renamed back"
