#!/usr/bin/env bash
# A message box of the saver's (/s before anything is installed shows the
# product's error in SDL's box) does not outlive the run: SIGTERM while it
# shows ends the run within 2 s (room for a loaded machine; the wind-up
# bound is 5 s) with the session's exit code (255), the message on
# standard error instead, the box gone and no process left; a saver killed
# with -9 takes the box with it.
source "$(dirname "$0")/lib/desktop_run.bash"
unset MIREVAL_DIALOGS
export MIREVAL_MACHINE=$work/empty-machine
caption='"Mireval 2" Screensaver v2.1  error'
box_shown() { xwininfo -root -children | grep -qF "\"$caption\""; }

start_box() {  # what
  env "$run_mark" "$program" /s >"$work/saver.log" 2>&1 &
  saver_pid=$!
  for _ in $(seq 200); do
    box_shown && return 0
    kill -0 "$saver_pid" 2>/dev/null || fail "$1: the saver ended without its box: $(cat "$work/saver.log")"
    sleep 0.1
  done
  fail "$1: no message box appeared"
}

start_x_server
start_box "SIGTERM"
kill -TERM "$saver_pid"
expect_exit_within "SIGTERM while the box shows" 2 255
! box_shown || fail "SIGTERM: the box is still on the screen"
grep -q "Cannot read settings from registry" "$work/saver.log" \
  || fail "SIGTERM: the message is not on standard error: $(cat "$work/saver.log")"
! grep -q "wind-up did not end" "$work/saver.log" || fail "SIGTERM: the wind-up bound ended the run"
expect_nothing_left "SIGTERM while the box shows"
echo "SIGTERM: ended with 255 at once, the box gone, its message on standard error"

start_box "SIGKILL"
kill -9 "$saver_pid"
wait "$saver_pid" 2>/dev/null || true
saver_pid=
for _ in $(seq 20); do box_shown || break; sleep 0.05; done
! box_shown || fail "SIGKILL: the box outlived the saver"
expect_nothing_left "SIGKILL while the box shows"
echo "SIGKILL: the box went with the saver"
