# Shared steps of the tests of a window given to the saver: windows made by
# the test's own giver (helpers/window_giver.c) as a screen-saver daemon or
# a screen locker makes them, savers started in them, and timing of their
# end. Sourced after desktop_run.bash and monitors.bash.

declare -a giver_pid giver_id giver_fd
declare -a extra_savers
cleanup_given() {
  for pid in "${extra_savers[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  for pid in "${giver_pid[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap 'cleanup_given; cleanup' EXIT

# start_giver N X Y WIDTH HEIGHT [input-only]: giver N's window there;
# giver_id[N] is its id.
start_giver() {
  local n=$1
  shift
  rm -f "$work/giver$n.in" "$work/giver$n.out"
  mkfifo "$work/giver$n.in"
  "$window_giver" "$@" <"$work/giver$n.in" >"$work/giver$n.out" 2>"$work/giver$n.err" &
  giver_pid[n]=$!
  exec {fd}>"$work/giver$n.in"
  giver_fd[n]=$fd
  for _ in $(seq 100); do
    [ -s "$work/giver$n.out" ] && break
    sleep 0.1
  done
  giver_id[n]=$(head -1 "$work/giver$n.out")
  [ -n "${giver_id[n]}" ] || fail "the window giver $n made no window: $(cat "$work/giver$n.err")"
}

# giver_say N COMMAND...: a command to giver N, waited for; the answer's
# lines before its "ok" are in $giver_answer.
giver_say() {
  local n=$1 before
  shift
  before=$(grep -c '^ok$' "$work/giver$n.out" || true)
  echo "$*" >&"${giver_fd[n]}"
  for _ in $(seq 100); do
    if [ "$(grep -c '^ok$' "$work/giver$n.out" || true)" -gt "$before" ]; then
      giver_answer=$(grep -v '^ok$' "$work/giver$n.out" | tail -1)
      return 0
    fi
    sleep 0.05
  done
  fail "the window giver $n did not answer \"$*\""
}

# The focus stays on the giver's own window, which never lost it.
expect_focus_kept() {  # n what
  giver_say "$1" focus
  [ "$giver_answer" = "own 0" ] || fail "$2: the focus is not the giver's own, unlost (focus $giver_answer)"
}

top_level_windows() { xwininfo -root -children | grep -c '^     0x' || true; }

# Waits (up to 60 s, for a loaded machine) until the region of the screen
# shows a picture, with the saver $2 running.
wait_for_picture_in() {  # region pid what
  local spread=0
  for _ in $(seq 120); do
    kill -0 "$2" 2>/dev/null || fail "$3 ended by itself"
    import -window root "$work/first.png"
    spread=$(region_spread "$work/first.png" "$1")
    awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' && return 0
    sleep 0.5
  done
  fail "no picture in $1 from $3 (deviation $spread)"
}

# The window at X Y of WIDTH HEIGHT shows the picture letterboxed: the bars
# black, the picture's own edges not. Answers without failing.
letterboxed_in() {  # shot x y width height
  local shot=$1 x=$2 y=$3 w=$4 h=$5 place pw ph px py
  place=$(picture_in "$w" "$h" "$x" "$y")
  IFS='x+' read -r pw ph px py <<<"$place"
  local edges=("${pw}x3+${px}+${py}" "${pw}x3+${px}+$((py + ph - 3))" "3x${ph}+${px}+${py}" "3x${ph}+$((px + pw - 3))+${py}")
  for edge in "${edges[@]}"; do
    awk -v m="$(region_maximum "$shot" "$edge")" 'BEGIN { exit !(m > 0.02) }' || return 1
  done
  awk -v s="$(region_spread "$shot" "$place")" 'BEGIN { exit !(s > 0.02) }' || return 1
  if [ "$px" -gt "$x" ]; then
    [ "$(region_maximum "$shot" "$((px - x))x${h}+${x}+${y}")" = 0 ] || return 1
    [ "$(region_maximum "$shot" "$((x + w - px - pw))x${h}+$((px + pw))+${y}")" = 0 ] || return 1
  fi
  if [ "$py" -gt "$y" ]; then
    [ "$(region_maximum "$shot" "${w}x$((py - y))+${x}+${y}")" = 0 ] || return 1
    [ "$(region_maximum "$shot" "${w}x$((y + h - py - ph))+${x}+$((py + ph))")" = 0 ] || return 1
  fi
  return 0
}

expect_letterboxed_in() {  # x y width height what
  import -window root "$work/shot.png"
  letterboxed_in "$work/shot.png" "$@" || fail "$5: the window at $1,$2 (${3}x$4) does not show the picture letterboxed"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Passes when the saver ends within $2 milliseconds with exit code 0.
expect_exit_within_ms() {  # what limit_ms
  local start=$(now_ms) status=0
  while kill -0 "$saver_pid" 2>/dev/null && [ $(($(now_ms) - start)) -le "$2" ]; do sleep 0.02; done
  kill -0 "$saver_pid" 2>/dev/null && fail "the saver did not end within $2 ms ($1)"
  wait "$saver_pid" || status=$?
  saver_pid=
  [ "$status" -eq 0 ] || fail "exit code $status after $1, expected 0"
  echo "$1: ended with 0 after $(($(now_ms) - start)) ms or less"
}
