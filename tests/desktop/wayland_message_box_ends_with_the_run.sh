#!/usr/bin/env bash
# In a Wayland session SDL shows a message box through a dialog program
# (zenity), a child of the saver's: here the test's stand-in on PATH,
# which records that it runs and waits, as a box waits for its user.
# SIGTERM while it shows ends the run within 2 s with the session's exit
# code (255; /s before anything is installed), the message on standard
# error instead, and the dialog program ended; a saver killed with -9
# takes it with it.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/wayland_run.bash"
unset MIREVAL_DIALOGS
export MIREVAL_MACHINE=$work/empty-machine
start_compositor
keep_a_keyboard

mkdir -p "$work/bin"
cat >"$work/bin/zenity" <<SCRIPT
#!/bin/sh
echo \$\$ >"$work/zenity.pid"
exec sleep 60
SCRIPT
chmod +x "$work/bin/zenity"
export PATH="$work/bin:$PATH"

start_box() {  # what
  rm -f "$work/zenity.pid"
  env "$run_mark" "$program" /s >"$work/saver.log" 2>&1 &
  saver_pid=$!
  for _ in $(seq 200); do
    [ -s "$work/zenity.pid" ] && return 0
    kill -0 "$saver_pid" 2>/dev/null || fail "$1: the saver ended without its box: $(cat "$work/saver.log")"
    sleep 0.1
  done
  fail "$1: the dialog program was not started"
}
box_gone() {  # what
  local box
  box=$(cat "$work/zenity.pid")
  for _ in $(seq 20); do
    kill -0 "$box" 2>/dev/null && [ "$(ps -o stat= -p "$box")" != Z ] || return 0
    sleep 0.05
  done
  fail "$1: the dialog program outlived the saver"
}

start_box "SIGTERM"
kill -TERM "$saver_pid"
expect_exit_within "SIGTERM while the box shows" 2 255
box_gone "SIGTERM"
grep -q "Cannot read settings from registry" "$work/saver.log" \
  || fail "SIGTERM: the message is not on standard error: $(cat "$work/saver.log")"
expect_nothing_left "SIGTERM while the box shows"
echo "SIGTERM: ended with 255 at once, the dialog program ended, the message on standard error"

start_box "SIGKILL"
kill -9 "$saver_pid"
wait "$saver_pid" 2>/dev/null || true
saver_pid=
box_gone "SIGKILL"
expect_nothing_left "SIGKILL while the box shows"
echo "SIGKILL: the dialog program went with the saver"
