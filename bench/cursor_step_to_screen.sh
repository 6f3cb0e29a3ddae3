#!/usr/bin/env bash
# Step to screen: the time from the SDL time stamp of a relative mouse step
# to the return of the present that shows the cursor moved by it, measured
# inside the desktop host (MIREVAL_STEP_LATENCY) in a run of the installed
# saver under Xvfb while the video plays, with xdotool moving the mouse.
# Prints the count, median, 99th percentile and maximum in milliseconds.
#
#   bench/cursor_step_to_screen.sh BUILD_DIR [STEPS]
set -euo pipefail
build=$(cd "$1" && pwd)
steps=${2:-400}
source "$(dirname "$0")/../tests/desktop/lib/desktop_run.bash" "$build/mireval" "$build/mireval-setup" \
  "$build/mireval-mediagen"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export MIREVAL_STEP_LATENCY=$work/latency.txt
install_product
start_x_server
start_saver
xdotool key space
sleep 2
for i in $(seq "$steps"); do
  if [ $((i % 2)) -eq 0 ]; then xdotool mousemove_relative -- 7 3; else xdotool mousemove_relative -- -7 -3; fi
  sleep 0.01
done
xdotool key Escape
sleep 2
xdotool key a
expect_clean_exit "the measured run"
sort -n "$work/latency.txt" | awk '{ v[NR] = $1 } END {
  p99 = int(NR * 0.99); if (p99 < 1) p99 = 1
  printf "steps shown %d, median %d ms, p99 %d ms, max %d ms\n", NR, v[int((NR + 1) / 2)], v[p99], v[NR] }'
