#!/usr/bin/env bash
# The saver's memory over a long run: the installed saver plays the demo
# media full screen under a private Xvfb at 1920x1080 for SECONDS (600 by
# default), and its resident size is sampled every 10 s.
#
#   bash bench/rss_soak.sh MIREVAL MIREVAL-SETUP MIREVAL-MEDIAGEN [SECONDS]
#
# Prints every sample, then the resident size at one minute (once start-up
# is over), at the end, the peak (VmHWM) and the growth from one minute to
# the end. The test command does not run this script.
source "$(dirname "$0")/../tests/desktop/lib/desktop_run.bash"
seconds=${4:-600}
period=10

install_product
start_x_server 1920x1080

SDL_AUDIODRIVER=dummy "$installed" /s >"$work/saver.log" 2>&1 &
saver_pid=$!
rss_mb() { awk -v key="$1" '$1 == key":" { printf "%.1f", $2 / 1024 }' "/proc/$saver_pid/status"; }

: >"$work/samples"
for (( elapsed = period; elapsed <= seconds; elapsed += period )); do
  sleep "$period"
  kill -0 "$saver_pid" 2>/dev/null || fail "the saver ended by itself after ${elapsed} s"
  echo "$elapsed $(rss_mb VmRSS)" | tee -a "$work/samples"
done
peak=$(rss_mb VmHWM)
kill -TERM "$saver_pid"
wait "$saver_pid" || true
saver_pid=

awk -v peak="$peak" '
  $1 == 60 { minute = $2 }
  { last = $2 }
  END {
    printf "\nresident at 60 s %.1f MB, at the end %.1f MB, peak %.1f MB, growth from 60 s %+.1f MB\n",
           minute, last, peak, last - minute
  }' "$work/samples"
