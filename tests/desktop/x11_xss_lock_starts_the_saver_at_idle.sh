#!/usr/bin/env bash
# Under xss-lock, run as a user of its own with the README's command line
# (`xss-lock -- "$(mireval-setup --print-program)" /s`, verbose, for its
# session `-s c1` of a stand-in logind on a private bus) and the X server's
# screen-saver timeout at 3 s (`xset s 3 0`, no notifier cycle): three
# times in a row, the saver starts once the session has been idle for the
# timeout (not before, and within 10 s of it), shows the picture over the
# whole screen (letterboxed, moving), and a key ends it by itself with exit
# code 0
# (xss-lock, verbose, reports every other end of its locker), nothing of it
# is left running, the media have their stored names and xss-lock goes on.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/monitors.bash"
source "$(dirname "$0")/lib/given_window.bash"
source "$(dirname "$0")/lib/real_clients.bash"
install_for_client_user
# Xvfb would put its settings back each time its last client goes; a black
# root, so that only the saver's picture shows one.
start_x_server 1024x768 -noreset -br
start_session_bus
start_logind_stand_in c1
timeout=3
xset s "$timeout" 0
start_client xss-lock DBUS_SYSTEM_BUS_ADDRESS="$session_bus" xss-lock -v -s c1 -- "$installed" /s
xss_lock_pid=$client_pid

xdotool mousemove 10 10
last_input=$(now_ms)
for round in 1 2 3; do
  saver_pid=
  for _ in $(seq 150); do
    saver_pid=$(savers_below "$xss_lock_pid")
    [ -n "$saver_pid" ] && break
    sleep 0.1
  done
  [ -n "$saver_pid" ] || fail "round $round: no saver within 15 s of the last input: $(tail -3 "$work/xss-lock.log")"
  idle=$(($(now_ms) - last_input))
  [ "$idle" -ge $((timeout * 1000 - 200)) ] || fail "round $round: the saver started after only $idle ms idle"
  [ "$idle" -le $((timeout * 1000 + 10000)) ] || fail "round $round: the saver started only after $idle ms idle"
  wait_for_picture "the saver of round $round"
  expect_letterboxed_in 0 0 1024 768 "round $round"
  expect_picture_moves "round $round: the picture"
  saver=$saver_pid
  xdotool key --clearmodifiers a
  last_input=$(now_ms)
  for _ in $(seq 100); do [ -d "/proc/$saver" ] || break; sleep 0.1; done
  [ -d "/proc/$saver" ] && fail "round $round: the saver did not end within 10 s of a key"
  saver_pid=
  sleep 0.5
  ! grep -v ALSA "$work/xss-lock.log" | grep "exited abnormally" ||
    fail "round $round: xss-lock reports the saver's end as abnormal"
  expect_nothing_left "$xss_lock_pid" "round $round, after a key"
  kill -0 "$xss_lock_pid" 2>/dev/null || fail "round $round: xss-lock has ended"
  echo "round $round: the saver $saver started after $idle ms idle, played, and a key ended it with 0"
done
