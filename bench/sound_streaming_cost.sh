#!/usr/bin/env bash
# The streaming thread's cost and the device's underruns in a real desktop
# run: the installed saver under Xvfb on SDL's disk audio driver (which SDL
# paces in real time), with every core kept busy by a spinning shell.
#
#   bash bench/sound_streaming_cost.sh MIREVAL MIREVAL-SETUP MIREVAL-MEDIAGEN [SECONDS]
#
# Prints the streaming thread's CPU time over the first 60 s as a share of
# the wall time (target: at most 0.5 %) and, after SECONDS (600 by default),
# the underrun count the sound device prints at the end (target: 0).
#
# The streaming thread is found as the first thread the saver starts after
# its last SDL audio thread: the sound initialisation opens the device
# (SDL's thread), sets its format (a new one), and then starts the
# streaming thread, with no thread in between.
source "$(dirname "$0")/../tests/desktop/lib/desktop_run.bash"
seconds=${4:-600}
measure=60

hogs=()
stop_hogs() { for pid in "${hogs[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap 'stop_hogs; cleanup' EXIT
for _ in $(seq "$(nproc)"); do
  bash -c 'while :; do :; done' &
  hogs+=($!)
done

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null MIREVAL_DEBUG=1
install_product
start_x_server
start_saver

# Threads by start time (field 22 of their stat), with their names.
threads_by_start() {
  for task in /proc/"$saver_pid"/task/*; do
    read -r comm <"$task/comm"
    stat=$(<"$task/stat")
    fields=(${stat##*) })
    echo "${fields[19]} ${task##*/} $comm"
  done | sort -n
}
streaming_tid=$(threads_by_start | awk '/SDLAudio/ { seen = NR } seen && NR > seen { print $2; exit }')
[ -n "$streaming_tid" ] || fail "no streaming thread found"
cpu_ticks() {
  stat=$(<"/proc/$saver_pid/task/$streaming_tid/stat")
  fields=(${stat##*) })
  echo $((fields[11] + fields[12]))
}
ticks_per_second=$(getconf CLK_TCK)
before=$(cpu_ticks)
sleep "$measure"
after=$(cpu_ticks)
awk -v t=$((after - before)) -v hz="$ticks_per_second" -v wall="$measure" \
  'BEGIN { printf "streaming thread: %.3f s of CPU in %d s = %.3f %% of the wall time\n", t / hz, wall, 100 * t / hz / wall }'

sleep $((seconds - measure))
xdotool key --clearmodifiers a
expect_clean_exit "a key press"
grep -h "underruns" "$work/saver.log" || fail "no underrun count on the debug output"
echo "after ${seconds} s with $(nproc) busy cores"
