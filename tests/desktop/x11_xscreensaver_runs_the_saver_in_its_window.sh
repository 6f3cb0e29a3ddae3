#!/usr/bin/env bash
# Under the XScreenSaver daemon (6.06), run as a user of its own with its
# own settings file (~/.xscreensaver: `mode: one`, the README's `programs:`
# line as the one selected) and its own commands: `xscreensaver-command
# -activate` starts the saver in the daemon's window (the window the daemon
# names in its log is the one on the saver's command line, over the whole
# screen), which shows the picture, letterboxed and moving, with no window
# of the saver's own; `-deactivate` ends it with exit code 0 (as the
# daemon's log reports the hack's end), nothing of it is left running and
# the media have their stored names. Twice, the second run in the same
# daemon.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/monitors.bash"
source "$(dirname "$0")/lib/given_window.bash"
source "$(dirname "$0")/lib/real_clients.bash"
install_for_client_user
start_x_server 1024x768
start_session_bus
write_xscreensaver_settings_for_the_saver_alone
start_xscreensaver

for run in 1 2; do
  xscreensaver_command -activate
  wait_for_savers "$xscreensaver_pid" 1 30 "run $run, after -activate"
  saver=$savers
  expect_saver_in_daemon_window "$saver" 1024x768+0+0 "run $run"
  expect_picture_moves "run $run: the picture in the daemon's window"
  expect_no_window_of_its_own "run $run"
  xscreensaver_command -deactivate
  expect_saver_ended_with_0 "$saver" "$work/xscreensaver.log" 10 "run $run, after -deactivate"
  expect_nothing_left "$xscreensaver_pid" "run $run, after -deactivate"
  echo "run $run: the saver $saver played in the daemon's window and ended with 0 on -deactivate"
done
