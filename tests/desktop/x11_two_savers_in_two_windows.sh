#!/usr/bin/env bash
# Two savers at once on one machine, each in a window given to it (a screen
# locker runs one per monitor): both show the picture. The second one's end
# leaves the first playing (the media it opened stay open under whatever
# names they get back), and after SIGTERM to both, each exits with 0 and the
# media have their stored names.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/monitors.bash"
source "$(dirname "$0")/lib/given_window.bash"
[ -x "$window_giver" ] || fail "no window giver given"
install_product
start_x_server 1024x768

start_giver 1 0 0 480 360
start_giver 2 520 0 480 360
first_place=$(picture_in 480 360 0 0)
second_place=$(picture_in 480 360 520 0)
soft=(SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0)

env "${soft[@]}" XSCREENSAVER_WINDOW="${giver_id[1]}" "$installed" /s >"$work/first.log" 2>&1 &
first_pid=$!
extra_savers+=("$first_pid")
wait_for_picture_in "$first_place" "$first_pid" "the first saver"
env "${soft[@]}" "$installed" -window-id "${giver_id[2]}" >"$work/second.log" 2>&1 &
second_pid=$!
extra_savers+=("$second_pid")
wait_for_picture_in "$second_place" "$second_pid" "the second saver"
expect_letterboxed_in 0 0 480 360 "the first saver beside the second"
expect_letterboxed_in 520 0 480 360 "the second saver beside the first"

# The second ends first: the first goes on playing.
saver_pid=$second_pid
kill -TERM "$saver_pid"
expect_exit_within "SIGTERM to the second saver" 10
saver_pid=$first_pid
expect_still_running "the second saver's end"
import -window root "$work/before.png"
sleep 1
import -window root "$work/after.png"
moved=$(crop_change "$work/before.png" "$work/after.png" "$first_place")
expect_change "the first saver's picture stands still after the second's end" "$moved" 0.003
echo "the first saver plays on after the second's end (picture change $moved in 1 s)"
expect_letterboxed_in 0 0 480 360 "the first saver after the second's end"

kill -TERM "$saver_pid"
expect_exit_within "SIGTERM to the first saver" 10
expect_media_renamed_back
grep -v ALSA "$work/first.log" "$work/second.log" | grep -i "error" && fail "a saver reported an error"
echo "two savers in two windows: both played, each ended with 0, the media have their stored names"
