#!/usr/bin/env bash
# Another program holds one of the machine's lock files and does not let go
# (as `flock -x registry.txt.lock sleep 60` does). A key still ends the run
# within a few seconds, with exit code 0 and the media back under their
# names; standard error says which change to that file is not saved, and the
# file is left as it was.
source "$(dirname "$0")/lib/desktop_run.bash"
install_product
start_x_server

holder_pids=()
release_locks() {
  local pid
  for pid in "${holder_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  holder_pids=()
}
trap 'release_locks; cleanup' EXIT

# One process that holds the lock until it is killed.
hold_lock() {
  python3 -c 'import fcntl, sys, time
f = open(sys.argv[1], "a")
fcntl.flock(f, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(600)' "$1" >"$work/holder.out" &
  holder_pids+=($!)
  for _ in $(seq 50); do grep -q held "$work/holder.out" && return 0; sleep 0.1; done
  fail "the lock of $1 was not taken"
}

file_state() { if [ -e "$1" ]; then md5sum <"$1"; else echo absent; fi; }

# file in the machine folder | what the end of a run changes in it
while IFS='|' read -r file change; do
  before=$(file_state "$MIREVAL_MACHINE/$file")
  hold_lock "$MIREVAL_MACHINE/$file.lock"
  start_saver
  xdotool key --clearmodifiers a
  expect_exit_within "a key with $file.lock held" 12
  expect_media_renamed_back
  grep -F "$MIREVAL_MACHINE/$file.lock has been held by another program" "$work/saver.log" | grep -F "$change" \
    | grep -q "is not saved" || fail "no line says that the change to $change in $file is not saved"
  [ "$(file_state "$MIREVAL_MACHINE/$file")" = "$before" ] || fail "$file changed while its lock was held"
  release_locks
  echo "desktop run: with $file.lock held the run ended on a key, exit 0, names back, $change not saved"
done <<'CASES'
registry.txt|"Sound volume"
system-settings.txt|ScreenSaveActive=1
drive_c/WINDOWS/system.ini|[boot] SCRNSAVE.EXE=
CASES

# All three held at once, and the end is a daemon's SIGTERM: the waits
# together stay inside the wind-up's bound, so the run still ends through
# its normal end, with exit code 0.
while IFS='|' read -r file change; do hold_lock "$MIREVAL_MACHINE/$file.lock"; done <<'CASES'
registry.txt|
system-settings.txt|
drive_c/WINDOWS/system.ini|
CASES
start_saver
kill -TERM "$saver_pid"
expect_exit_within "SIGTERM with every lock held" 12
expect_media_renamed_back
grep -q "wind-up did not end" "$work/saver.log" && fail "the wind-up ran out of its bound with every lock held"
release_locks
echo "desktop run: with every lock held SIGTERM ended the run through its normal end, exit 0, names back"
