#!/usr/bin/env bash
# Under xsecurelock (1.5.1), run as a user of its own with the README's
# one-line wrapper as XSECURELOCK_SAVER: the saver shows the picture in the
# locker's window over the whole screen, with no window of its own; keys
# and clicks (which bring up the locker's password prompt) leave the same
# saver running with the picture moving; the saver killed with -9 is
# restarted by the locker, with the picture back, and the desktop under the
# lock (a window over the whole screen) is never uncovered; SIGTERM to
# xsecurelock ends the saver with exit code 0, nothing of it is left
# running and the media have their stored names.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/monitors.bash"
source "$(dirname "$0")/lib/given_window.bash"
source "$(dirname "$0")/lib/real_clients.bash"
install_for_client_user
start_x_server 1024x768
start_session_bus
write_readme_wrapper
show_desktop 1024x768+0+0

start_xsecurelock
xsecurelock_reaper=${client_reapers[-1]}
wait_for_savers "$xsecurelock_pid" 1 30 "under the lock"
first=$savers
[ "$(window_place "$(given_window_of "$first")")" = 1024x768+0+0 ] ||
  fail "the locker's window for the saver is at $(window_place "$(given_window_of "$first")")"
wait_for_picture_in 1024x768+0+0 "$first" "the saver under the lock"
expect_letterboxed_in 0 0 1024 768 "under the lock"
expect_picture_moves "the picture under the lock"
expect_no_window_of_its_own "under the lock"
[ "$(desktop_visibility | tail -1)" = VisibilityFullyObscured ] ||
  fail "the lock does not cover the desktop: $(desktop_visibility | tr '\n' ' ')"
echo "the saver $first plays under the lock"

xdotool key a sleep 0.3 click 1 sleep 0.3 key b sleep 0.3 mousemove 100 100 click 3
sleep 1
wait_for_savers "$xsecurelock_pid" 1 1 "after keys and clicks"
[ "$savers" = "$first" ] || fail "keys and clicks: the saver $first was replaced by $savers"
expect_picture_moves "the picture after keys and clicks"
echo "keys and clicks: the saver $first kept running"

seen=$(desktop_visibility | wc -l)
kill -9 "$first"
for _ in $(seq 50); do
  restarted=$(savers_below "$xsecurelock_pid")
  [ -n "$restarted" ] && [ "$restarted" != "$first" ] && break
  sleep 0.1
done
[ -n "$restarted" ] && [ "$restarted" != "$first" ] || fail "the saver killed with -9 was not restarted within 5 s"
wait_for_picture_in 1024x768+0+0 "$restarted" "the restarted saver"
expect_picture_moves "the restarted saver's picture"
[ "$(desktop_visibility | wc -l)" = "$seen" ] ||
  fail "the desktop was uncovered while the saver restarted: $(desktop_visibility | tail -n +$((seen + 1)) | tr '\n' ' ')"
echo "kill -9: the locker restarted the saver ($restarted), the desktop stayed covered"

kill -TERM "$xsecurelock_pid"
expect_saver_ended_with_0 "$restarted" "" 10 "SIGTERM to xsecurelock"
expect_nothing_left "$xsecurelock_reaper" "SIGTERM to xsecurelock"
echo "SIGTERM to xsecurelock: the saver ended with 0, names restored"
