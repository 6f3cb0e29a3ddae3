#!/usr/bin/env bash
# A launcher such as xss-lock ends the saver with SIGTERM: it winds up through
# its normal end, exits 0 and gives the media their stored names back.
source "$(dirname "$0")/lib/desktop_run.bash"
install_product
start_x_server
start_saver

kill -TERM "$saver_pid"
expect_clean_exit "SIGTERM"
expect_media_renamed_back
echo "desktop run: SIGTERM ended it through its normal end, exit 0"
