#!/usr/bin/env bash
# A small mouse movement leaves the saver running; one of more than 50 pixels
# ends it cleanly.
source "$(dirname "$0")/lib/desktop_run.bash"
install_product
start_x_server
xdotool mousemove 400 300
start_saver

xdotool mousemove_relative 20 20
expect_still_running "a movement of 20 pixels"
xdotool mousemove_relative -- 120 0
expect_clean_exit "a movement of 140 pixels"
expect_media_renamed_back
echo "desktop run: 20 pixels kept it running, 140 ended it, exit 0"
