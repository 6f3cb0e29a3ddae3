#!/usr/bin/env bash
# Under xsecurelock (1.5.1) with the README's wrapper as XSECURELOCK_SAVER,
# and two RandR monitors on one screen (L, 1920x1080 and primary, and R,
# 1280x1024 beside it): the locker's saver_multiplex runs one saver per
# monitor, each in the locker's window over its monitor, each showing the
# picture letterboxed there; SIGTERM to xsecurelock ends both with exit code
# 0, nothing of them is left running and the media have their stored names.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/monitors.bash"
source "$(dirname "$0")/lib/given_window.bash"
source "$(dirname "$0")/lib/real_clients.bash"
install_for_client_user
two_monitors
start_session_bus
write_readme_wrapper

start_xsecurelock
xsecurelock_reaper=${client_reapers[-1]}
wait_for_savers "$xsecurelock_pid" 2 30 "under the lock on two monitors"
declare -A on
for saver in $savers; do on[$(window_place "$(given_window_of "$saver")")]=$saver; done
for place in 1920x1080+0+0 1280x1024+1920+0; do
  [ -n "${on[$place]:-}" ] || fail "no saver in a locker's window at $place: $(declare -p on)"
  IFS='x+' read -r w h x y <<<"$place"
  wait_for_picture_in "$(picture_in "$w" "$h" "$x" "$y")" "${on[$place]}" "the saver on the monitor at $place"
  expect_letterboxed_in "$x" "$y" "$w" "$h" "the monitor at $place"
done
expect_no_window_of_its_own "two monitors under the lock"

kill -TERM "$xsecurelock_pid"
for saver in $savers; do expect_saver_ended_with_0 "$saver" "" 10 "the saver $saver, SIGTERM to xsecurelock"; done
expect_nothing_left "$xsecurelock_reaper" "SIGTERM to xsecurelock on two monitors"
echo "two monitors: one saver each (L ${on[1920x1080+0+0]}, R ${on[1280x1024+1920+0]}), both ended with 0"
