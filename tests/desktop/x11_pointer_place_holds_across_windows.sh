#!/usr/bin/env bash
# The pointer has one place on the screen across all of the saver's windows,
# whatever their sizes: a window appearing or going, the layout changing, or
# the pointer passing from one monitor's window to another's is no motion of
# its own. Each case leaves the run playing, then a real motion beyond the
# threshold (120 px, above 50 design pixels on every monitor here) or a key
# ends it with exit 0 and the media under their stored names. On both paths.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/monitors.bash"
install_product

# Two monitors over one another at different sizes, as mirrored outputs at
# two resolutions are; the pointer rests at the screen's centre, where the
# two windows' pictures put it at different design places.
mirrored() {
  start_x_server 1024x768 -noreset
  xrandr --setmonitor clone 800/100x600/100+0+0 none >/dev/null
  start_saver
  expect_windows_within "$(printf '1024x768+0+0\n800x600+0+0')" 5
  expect_still_running "the saver's windows appeared over one another"
  xdotool mousemove_relative 20 0
  expect_still_running "a 20 px motion over the mirrored monitors"
}

# The pointer crosses from L's window into R's, 40 px in all.
crossing() {
  two_monitors
  xdotool mousemove 1900 500
  start_saver
  expect_windows_within "$(printf '1280x1024+1920+0\n1920x1080+0+0')" 5
  xdotool mousemove 1920 500 sleep 0.1 mousemove 1940 500
  expect_still_running "the pointer crossing 40 px from L into R"
}

# The primary monitor deleted with the pointer resting over R: the primary's
# window moves, nothing else does.
primary_deleted() {
  two_monitors
  xdotool mousemove 2500 500
  start_saver
  expect_windows_within "$(printf '1280x1024+1920+0\n1920x1080+0+0')" 5
  xrandr --delmonitor L
  expect_windows_within "$(printf '1280x1024+1920+0\n3200x1080+0+0')" 2
  expect_still_running "the primary monitor deleted under a resting pointer"
}

# case how-it-ends; each on both paths: the CPU path's windows put the
# pointer into display units by a mapping of their own, the GPU path's by
# SDL's renderers.
cases=(
  "mirrored key"
  "crossing motion"
  "primary_deleted key"
)
asan=${ASAN_OPTIONS:-}
for path in cpu gpu; do
  export MIREVAL_RENDERER=$path
  # The GPU path's GL, if loaded, is unloaded at exit where the leak
  # checker can no longer attribute it.
  [ "$path" = gpu ] && export ASAN_OPTIONS="${asan:+$asan:}detect_leaks=0"
  for entry in "${cases[@]}"; do
    read -r case ending <<<"$entry"
    "$case"
    if [ "$ending" = motion ]; then
      xdotool mousemove_relative 0 120
      expect_exit_within "a 120 px motion after the case $case ($path path)" 10
    else
      xdotool key --clearmodifiers a
      expect_clean_exit "a key after the case $case ($path path)"
    fi
    expect_media_renamed_back
    echo "$case, $path path: no motion of its own; ended by a $ending with 0"
  done
done
