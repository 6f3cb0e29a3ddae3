#!/usr/bin/env bash
# Changes while the saver plays are followed within 1 s: R removed and set
# again at another size and place shows the picture in its new rectangle and
# the saver lets go of what it no longer covers; a screen that changes size
# (a mode switch, `xrandr -s`) is covered again at its new size. Each run
# ends on a key with exit 0 and the media under their stored names.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/monitors.bash"
install_product

two_monitors
start_saver
expect_windows_within "$(printf '1280x1024+1920+0\n1920x1080+0+0')" 5
xrandr --delmonitor R
xrandr --setmonitor R 1024/270x768/203+2176+128 none >/dev/null
expect_windows_within "$(printf '1024x768+2176+128\n1920x1080+0+0')" 1
sleep 0.3  # a frame or two on the new window
import -window root "$work/moved.png"
expect_picture "$work/moved.png" "$(picture_in 1024 768 2176 128)" "R's new rectangle"
expect_picture "$work/moved.png" "$(picture_in 1920 1080 0 0)" "L"
xdotool key --clearmodifiers a
expect_clean_exit "a key press after R changed"
expect_media_renamed_back
echo "R deleted and set at 1024x768+2176+128: covered within 1 s, its old place let go"

# Xvfb starts with its one mode; smaller ones are added to its output.
start_x_server 1920x1080 -noreset
xrandr --newmode small 60 1280 1300 1400 1500 720 730 740 750 >/dev/null
xrandr --addmode screen small
start_saver
expect_windows_within 1920x1080+0+0 5
xrandr --output screen --mode small
expect_windows_within 1280x720+0+0 1
sleep 0.3
import -window root "$work/small.png"
[ "$(identify -format '%wx%h' "$work/small.png")" = 1280x720 ] || fail "the screen did not change size"
expect_picture "$work/small.png" "$(picture_in 1280 720 0 0)" "the resized screen"
expect_black "$work/small.png" 160x720+0+0 "the resized screen's left bar"
xrandr -s 1920x1080
expect_windows_within 1920x1080+0+0 1
xdotool key --clearmodifiers a
expect_clean_exit "a key press after the screen changed size"
expect_media_renamed_back
echo "screen 1920x1080 to 1280x720 and back: covered at each size within 1 s"
