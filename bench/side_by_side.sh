#!/usr/bin/env bash
# The whole saver against a plain video player, mpv, playing the same demo
# video full screen under a private Xvfb at 1920x1080 without a GPU. The two
# run alternately, three rounds each, SECONDS (20 by default) a round.
#
#   bash bench/side_by_side.sh MIREVAL MIREVAL-SETUP MIREVAL-MEDIAGEN [SECONDS]
#
# Prints, per round and as medians with the saver/mpv ratio:
#   - CPU per presented frame: user+system time of the whole process over
#     the round, divided by its presents (the saver's MIREVAL_PRESENT_COUNT;
#     mpv's estimated frame number less its dropped frames, summed over the
#     loops by polling its IPC socket);
#   - the same with the X server's user+system time over the round added:
#     the saver's CPU path and mpv's --vo=x11 both hand their pixels to the
#     server, whose work on them belongs to the frame's cost;
#   - presents per second over the round, and in steady play: from
#     settle (2) seconds after the first picture to the round's end;
#   - peak RSS (VmHWM);
#   - exec to the first non-black picture in the screen's centre, polled
#     every few milliseconds straight from the X server;
#   - SIGTERM to exit.
# MIREVAL_RENDERER in the environment reaches the saver (gpu, cpu or unset
# for its own choice). mpv comes from the distribution, for this benchmark
# only; the test command does not run this script.
source "$(dirname "$0")/../tests/desktop/lib/desktop_run.bash"
seconds=${4:-20}
rounds=${ROUNDS:-3}

if ! command -v mpv >/dev/null; then
  sudo_cmd=; [ "$(id -u)" -ne 0 ] && sudo_cmd=sudo
  $sudo_cmd apt-get install -y --no-install-recommends mpv >/dev/null
fi

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# Starts watching for the first picture (bench/first_picture.py, which
# polls the screen's centre every few milliseconds); first_picture sets
# `first` to the milliseconds from $1 to it once the program is running.
watch_first_picture() {
  python3 "$(dirname "$0")/first_picture.py" "$1" 1920 1080 >"$work/first" &
  watcher=$!
}
first_picture() { wait "$watcher"; first=$(cat "$work/first"); }

cpu_ms() {  # utime + stime of a process, in ms
  local stat fields
  stat=$(<"/proc/$1/stat")
  fields=(${stat##*) })
  echo $(( (fields[11] + fields[12]) * 1000 / $(getconf CLK_TCK) ))
}

peak_rss_mb() { awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

terminate_ms() {
  local pid=$1 started
  started=$(now_ms)
  kill -TERM "$pid"
  while kill -0 "$pid" 2>/dev/null; do sleep 0.005; done
  wait "$pid" 2>/dev/null || true
  echo $(( $(now_ms) - started ))
}

mpv_property() {
  python3 - "$work/mpv.sock" "$1" <<'PY'
import json, socket, sys
s = socket.socket(socket.AF_UNIX)
s.settimeout(1)
try:
    s.connect(sys.argv[1])
    s.sendall(json.dumps({"command": ["get_property", sys.argv[2]]}).encode() + b"\n")
    for line in s.makefile():
        reply = json.loads(line)
        if "error" in reply:
            print(reply.get("data", 0) if reply["error"] == "success" else 0)
            break
except OSError:
    print(0)
PY
}

settle=2

# Presents per second between two "ms count" snapshots.
rate() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " "); print (y[2] - x[2]) * 1000 / (y[1] - x[1]) }'; }

# The saver rewrites "presents its_ms" every half second; snapshots are "ms count".
saver_snapshot() { awk '{ print $2, $1 }' "$work/presents" 2>/dev/null || echo "0 0"; }

# Plays one round; prints "cpu_ms presents rss_mb first_ms term_ms steady_per_s
# x_server_cpu_ms".
round_saver() {
  rm -f "$work/presents"
  local started pid first cpu rss settled ended server
  server=$(cpu_ms "$xvfb_pid")
  started=$(now_ms)
  watch_first_picture "$started"
  MIREVAL_PRESENT_COUNT=$work/presents SDL_AUDIODRIVER=dummy "$installed" /s >"$work/saver.log" 2>&1 &
  pid=$!
  first_picture
  sleep "$settle"; settled=$(saver_snapshot)
  sleep $(( seconds - settle )); ended=$(saver_snapshot)
  cpu=$(cpu_ms "$pid"); rss=$(peak_rss_mb "$pid"); server=$(( $(cpu_ms "$xvfb_pid") - server ))
  local term; term=$(terminate_ms "$pid")
  echo "$cpu $(awk '{ print $1 }' "$work/presents" 2>/dev/null || echo 0) $rss $first $term $(rate "$settled" "$ended") $server"
}

round_mpv() {
  rm -f "$work/mpv.sock"
  local started pid first cpu rss total=0 last=0 frame settled= server
  server=$(cpu_ms "$xvfb_pid")
  started=$(now_ms)
  watch_first_picture "$started"
  mpv --no-config --vo=x11 --ao=null --fs --loop-file=inf --really-quiet --no-osc --osd-level=0 \
    --input-ipc-server="$work/mpv.sock" "$work/demo.avi" >"$work/mpv.log" 2>&1 &
  pid=$!
  first_picture
  local until=$(( $(now_ms) + seconds * 1000 )) settle_at=$(( $(now_ms) + settle * 1000 ))
  while [ "$(now_ms)" -lt "$until" ]; do
    frame=$(mpv_property estimated-frame-number)
    [ "$frame" -lt "$last" ] && total=$(( total + last ))
    last=$frame
    if [ -z "$settled" ] && [ "$(now_ms)" -ge "$settle_at" ]; then
      settled="$(now_ms) $(( total + last - $(mpv_property frame-drop-count) ))"
    fi
    sleep 0.1
  done
  total=$(( total + last - $(mpv_property frame-drop-count) ))
  local ended="$(now_ms) $total"
  cpu=$(cpu_ms "$pid"); rss=$(peak_rss_mb "$pid"); server=$(( $(cpu_ms "$xvfb_pid") - server ))
  local term; term=$(terminate_ms "$pid")
  echo "$cpu $total $rss $first $term $(rate "$settled" "$ended") $server"
}

install_product
cp "$media_folder/screen0.dat" "$work/demo.avi"
start_x_server 1920x1080
: >"$work/saver.rounds"; : >"$work/mpv.rounds"
for round in $(seq "$rounds"); do
  echo "round $round: saver $(round_saver | tee -a "$work/saver.rounds")"
  echo "round $round: mpv   $(round_mpv | tee -a "$work/mpv.rounds")"
done

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
figure() {  # program, awk expression over cpu presents rss first term steady server
  awk -v s="$seconds" "{ cpu=\$1; presents=\$2; rss=\$3; first=\$4; term=\$5; steady=\$6; server=\$7; print ($2) }" \
    "$work/$1.rounds" | median
}
report() {
  local name=$1 expression=$2 unit=$3 saver mpv
  saver=$(figure saver "$expression"); mpv=$(figure mpv "$expression")
  printf '%-32s %10.2f %10.2f %8.2fx  %s\n' "$name" "$saver" "$mpv" \
    "$(awk -v a="$saver" -v b="$mpv" 'BEGIN { print (b > 0 ? a / b : 0) }')" "$unit"
}
printf '\n%-32s %10s %10s %9s\n' "at 1920x1080, medians of $rounds" saver mpv ratio
report "CPU per presented frame" "presents > 0 ? cpu / presents : 0" ms
report "  with the X server's" "presents > 0 ? (cpu + server) / presents : 0" ms
report "presents per second" "presents / s" "/s"
report "presents per second, steady" "steady" "/s"
report "peak RSS" "rss" MB
report "exec to first picture" "first" ms
report "SIGTERM to exit" "term" ms
