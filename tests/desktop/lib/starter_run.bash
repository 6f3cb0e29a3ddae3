# Shared steps of the idle starter's desktop tests: the product installed
# with its starter, the starter started on the test's machine, the saver it
# starts, and the starter's end on SIGTERM. Sourced after desktop_run.bash.
# `starter` is the built starter until install_product_with_starter names
# the machine's copy.
starter=$(dirname "$setup")/mireval-starter
starter_pid=

# The product installed with --autostart: the program (installed), the
# starter's copy in the machine folder (starter) and the autostart entry
# that runs it (entry, under XDG_CONFIG_HOME in the test's folder).
install_product_with_starter() {
  export XDG_CONFIG_HOME=$work/config
  "$mediagen" demo "$work/media" >/dev/null
  "$setup" --program "$program" --media "$work/media" --autostart --starter "$starter" \
    >"$work/setup.log" || fail "setup --autostart failed: $(cat "$work/setup.log")"
  installed=$("$setup" --print-program)
  entry=$XDG_CONFIG_HOME/autostart/mireval-starter.desktop
  starter=$MIREVAL_MACHINE/mireval-starter
}

# Starts the starter on the test's machine, its output in
# $work/starter.log, and waits up to 10 s until it says it watches.
start_starter() {
  "$starter" --machine "$MIREVAL_MACHINE" >"$work/starter.log" 2>&1 &
  starter_pid=$!
  for _ in $(seq 100); do grep -q "watching" "$work/starter.log" && break; sleep 0.1; done
}

# Waits until the starter has a saver running, at most $1 seconds; the
# saver is then saver_pid.
wait_for_start() {
  for _ in $(seq $(($1 * 10))); do
    saver_pid=$(pgrep -P "$starter_pid" | head -1 || true)
    [ -n "$saver_pid" ] && return 0
    sleep 0.1
  done
  return 1
}

# SIGTERM to the starter: it stops within 10 s, with exit code 0.
terminate_starter() {
  kill "$starter_pid" || fail "the starter had ended before SIGTERM: $(cat "$work/starter.log")"
  for _ in $(seq 100); do kill -0 "$starter_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$starter_pid" 2>/dev/null && fail "the starter did not stop on SIGTERM"
  wait "$starter_pid" || fail "the starter's exit code after SIGTERM: $?"
  starter_pid=
}

# For an exit trap: a starter still running ends, by SIGTERM or else by
# SIGKILL with its saver, so nothing of the test outlives it.
end_starter_at_exit() {
  [ -n "$starter_pid" ] || return 0
  kill "$starter_pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$starter_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$starter_pid" 2>/dev/null; then
    pkill -9 -P "$starter_pid" || true
    kill -9 "$starter_pid" 2>/dev/null || true
  fi
  wait "$starter_pid" 2>/dev/null || true
  starter_pid=
}
