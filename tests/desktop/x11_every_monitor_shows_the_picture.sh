#!/usr/bin/env bash
# Two RandR monitors on one screen, L (1920x1080, primary) and R (1280x1024,
# a monitor without an output of its own, as `xrandr --setmonitor` makes):
# by default both show the same picture, each letterboxed inside its own
# rectangle between black bars; with the choice `primary` (the setup's, or
# MIREVAL_MONITORS for one run) R is black. Each run ends on a key with
# exit 0 and the media under their stored names.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/monitors.bash"
install_product
two_monitors

left=$(picture_in 1920 1080 0 0)     # 1440x1080+240+0
right=$(picture_in 1280 1024 1920 0) # 1280x960+1920+32

# Held still, so that both monitors show one presented frame.
still_shot() {
  sleep 1
  kill -STOP "$saver_pid"
  sleep 0.3
  import -window root "$1"
  kill -CONT "$saver_pid"
}

start_saver
expect_windows_within "$(printf '1280x1024+1920+0\n1920x1080+0+0')" 5
still_shot "$work/all.png"
expect_picture "$work/all.png" "$left" "L's picture"
expect_picture "$work/all.png" "$right" "R's picture"
expect_black "$work/all.png" 240x1080+0+0 "L's left bar"
expect_black "$work/all.png" 240x1080+1680+0 "L's right bar"
expect_black "$work/all.png" 1280x32+1920+0 "R's top bar"
expect_black "$work/all.png" 1280x32+1920+992 "R's bottom bar"
same=$(regions_differ_by "$work/all.png" "$left" "$right")
awk -v e="$same" 'BEGIN { exit !(e < 0.02) }' || fail "L and R do not show the same frame (RMSE $same)"
xdotool key --clearmodifiers a
expect_clean_exit "a key press, every monitor"
expect_media_renamed_back
echo "all: L at $left and R at $right show the same picture (RMSE $same), bars black"

"$setup" --monitors primary >/dev/null
start_saver
expect_windows_within "$(printf '1280x1024+1920+0\n1920x1080+0+0')" 5
still_shot "$work/primary.png"
expect_picture "$work/primary.png" "$left" "L's picture"
expect_black "$work/primary.png" 1280x1024+1920+0 "R, with the choice primary"
xdotool key --clearmodifiers a
expect_clean_exit "a key press, the primary only"
expect_media_renamed_back
echo "primary (stored): L shows the picture, R is black"

# The variable overrides the stored choice for one run.
MIREVAL_MONITORS=all start_saver
still_shot "$work/overridden.png"
expect_picture "$work/overridden.png" "$right" "R's picture with MIREVAL_MONITORS=all"
# Pointer input on R ends the run as on L.
xdotool mousemove 2500 500 click 1
expect_clean_exit "a move and a click on R"
expect_media_renamed_back
echo "MIREVAL_MONITORS=all over the stored primary: R shows the picture; input on R ends the run"
