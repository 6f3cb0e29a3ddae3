# Steps of the desktop tests that treat the saver roughly: an X server that
# keeps its settings when its last client leaves (-noreset), and the checks
# of what must survive. Sourced after desktop_run.bash.

# Like start_x_server, with -noreset.
start_lasting_x_server() {
  mkfifo "$work/displayfd"
  Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  read -r -t 20 display_number <"$work/displayfd" || fail "Xvfb did not start"
  rm -f "$work/displayfd"
  export DISPLAY=:$display_number
}

# Passes when the saver ends within $2 seconds (default 30) with exit code $3
# (default 0; "any" takes every code).
expect_exit_within() {
  local what=$1 limit=${2:-30} wanted=${3:-0}
  for _ in $(seq $((limit * 10))); do
    kill -0 "$saver_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$saver_pid" 2>/dev/null && fail "the saver did not end within ${limit} s ($what)"
  local status=0
  wait "$saver_pid" || status=$?
  saver_pid=
  [ "$wanted" = any ] || [ "$status" -eq "$wanted" ] || fail "exit code $status after $what, expected $wanted"
}
