#!/usr/bin/env bash
# The cost of more monitors: CPU per presented frame of the whole saver
# under a private Xvfb (no GPU: the CPU path) with one 1920x1080 monitor,
# with two, and with a 1920x1080 and a 1280x1024 one, RandR monitors on one
# 3840x1080 screen. The layouts take turns, ROUNDS (3) rounds of SECONDS
# (20 by default) each.
#
#   bash bench/monitor_cost.sh MIREVAL MIREVAL-SETUP MIREVAL-MEDIAGEN [SECONDS]
#
# Prints per round, then the medians and their ratios to the one-monitor
# figure: CPU per presented frame in steady play (user+system time of the
# process from settle (3) seconds after its start to the round's end,
# divided by the frames it presented meanwhile, MIREVAL_PRESENT_COUNT) and
# presents per second. The budget: two same-size monitors at most 1.2x, two sizes 1.7x.
source "$(dirname "$0")/../tests/desktop/lib/desktop_run.bash"
seconds=${4:-20}
rounds=${ROUNDS:-3}

cpu_ms() {  # utime + stime of a process, in ms
  local stat fields
  stat=$(<"/proc/$1/stat")
  fields=(${stat##*) })
  echo $(( (fields[11] + fields[12]) * 1000 / $(getconf CLK_TCK) ))
}

# Replaces the screen's monitors by the layout named.
set_layout() {
  for m in A B R; do xrandr --delmonitor "$m" >/dev/null 2>&1 || true; done
  xrandr --setmonitor '*A' 1920/508x1080/286+0+0 screen >/dev/null
  case $1 in
    one) ;;
    same) xrandr --setmonitor B 1920/508x1080/286+1920+0 none >/dev/null ;;
    sizes) xrandr --setmonitor R 1280/338x1024/270+1920+0 none >/dev/null ;;
  esac
}

settle=3
presents() { awk '{ print $1 }' "$work/presents" 2>/dev/null || echo 0; }

# One round; prints "cpu_ms presents" of its steady part.
round() {
  set_layout "$1"
  rm -f "$work/presents"
  MIREVAL_PRESENT_COUNT=$work/presents SDL_AUDIODRIVER=dummy "$installed" /s >"$work/saver.log" 2>&1 &
  saver_pid=$!
  sleep "$settle"
  local cpu0 frames0 cpu frames
  cpu0=$(cpu_ms "$saver_pid"); frames0=$(presents)
  sleep $(( seconds - settle ))
  cpu=$(cpu_ms "$saver_pid"); frames=$(presents)
  kill -TERM "$saver_pid"; wait "$saver_pid" 2>/dev/null || true
  saver_pid=
  echo "$(( cpu - cpu0 )) $(( frames - frames0 ))"
}

install_product
start_x_server 3840x1080 -noreset
for layout in one same sizes; do : >"$work/$layout.rounds"; done
for r in $(seq "$rounds"); do
  for layout in one same sizes; do
    echo "round $r: $layout $(round $layout | tee -a "$work/$layout.rounds")"
  done
done

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
per_frame() { awk '$2 > 0 { print $1 / $2 }' "$work/$1.rounds" | median; }
per_second() { awk -v s="$((seconds - settle))" '{ print $2 / s }' "$work/$1.rounds" | median; }
one=$(per_frame one)
printf '\n%-34s %12s %10s %8s\n' "medians of $rounds rounds" "CPU/frame ms" "frames/s" ratio
for layout in one same sizes; do
  case $layout in
    one) name="one 1920x1080" ;; same) name="two 1920x1080" ;; sizes) name="1920x1080 + 1280x1024" ;;
  esac
  f=$(per_frame $layout)
  printf '%-34s %12.2f %10.1f %7.2fx\n' "$name" "$f" "$(per_second $layout)" "$(awk -v a="$f" -v b="$one" 'BEGIN { print a / b }')"
done
