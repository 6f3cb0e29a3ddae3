#!/usr/bin/env bash
# Under the XScreenSaver daemon (6.06), with two RandR monitors on one
# screen (L, 1920x1080 and primary, and R, 1280x1024 beside it, as
# `xrandr --setmonitor` makes them): `xscreensaver-command -activate` runs
# one saver per monitor (the README's `programs:` line, `mode: one`), each in
# the daemon's window over its monitor, each showing the picture letterboxed
# in that window; `-deactivate` ends both with exit code 0, nothing of them
# is left running and the media have their stored names.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/monitors.bash"
source "$(dirname "$0")/lib/given_window.bash"
source "$(dirname "$0")/lib/real_clients.bash"
install_for_client_user
two_monitors
start_session_bus
write_xscreensaver_settings_for_the_saver_alone
start_xscreensaver

xscreensaver_command -activate
wait_for_savers "$xscreensaver_pid" 2 30 "after -activate on two monitors"
declare -A on
for saver in $savers; do on[$(window_place "$(daemon_window_of "$saver")")]=$saver; done
for place in 1920x1080+0+0 1280x1024+1920+0; do
  [ -n "${on[$place]:-}" ] || fail "no saver in a daemon's window at $place: $(declare -p on)"
  expect_saver_in_daemon_window "${on[$place]}" "$place" "the monitor at $place"
done
expect_no_window_of_its_own "two monitors"
xscreensaver_command -deactivate
for saver in $savers; do
  expect_saver_ended_with_0 "$saver" "$work/xscreensaver.log" 10 "the saver $saver, after -deactivate"
done
expect_nothing_left "$xscreensaver_pid" "after -deactivate on two monitors"
echo "two monitors: one saver each (L ${on[1920x1080+0+0]}, R ${on[1280x1024+1920+0]}), both ended with 0"
