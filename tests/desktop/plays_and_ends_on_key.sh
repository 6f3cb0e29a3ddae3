#!/usr/bin/env bash
# The installed screen saver in a real X server: it shows the video full
# screen, ends on a key press with exit code 0, and leaves the media under
# their stored names.
source "$(dirname "$0")/lib/desktop_run.bash"
install_product
start_x_server
start_saver

# The picture on the screen moves.
import -window root "$work/shot1.png"
sleep 1
import -window root "$work/shot2.png"
change=$( (compare -metric RMSE "$work/shot1.png" "$work/shot2.png" null: 2>&1 || true) | sed -E 's/.*\(([0-9.e-]+)\).*/\1/')
awk -v c="$change" 'BEGIN { exit !(c > 0.0005) }' || fail "the picture does not move (RMSE $change)"

xdotool key --clearmodifiers a
expect_clean_exit "a key press"
expect_media_renamed_back
echo "desktop run: picture shown, ended on a key, exit 0, media renamed back"
