#!/usr/bin/env bash
# Signals a session sends a screen saver: each request to end winds it up
# through its normal end (exit 0, media under their stored names, no
# process of the run left), however many follow; SIGPIPE changes nothing.
source "$(dirname "$0")/lib/desktop_run.bash"
install_product
start_x_server 1024x768 -noreset  # keeps its settings when its last client leaves

# signal, how many, seconds between them
cases=(
  "TERM 20 0.1"
  "HUP 1 0"
  "QUIT 1 0"
  "USR1 1 0"
  "ALRM 1 0"
  "INT 3 0.1"
)
for case in "${cases[@]}"; do
  read -r signal count gap <<<"$case"
  start_saver
  for _ in $(seq "$count"); do
    kill -0 "$saver_pid" 2>/dev/null || break
    kill -"$signal" "$saver_pid" 2>/dev/null || true
    sleep "$gap"
  done
  expect_exit_within "SIG$signal x$count" 30 0
  expect_media_renamed_back
  expect_nothing_left "SIG$signal x$count"
done

start_saver
kill -PIPE "$saver_pid"
expect_still_running "SIGPIPE"
kill -TERM "$saver_pid"
expect_exit_within "SIGTERM after SIGPIPE" 30 0
expect_media_renamed_back
echo "desktop run: every end signal wound the saver up (a burst of 20 SIGTERMs too), SIGPIPE ignored"
