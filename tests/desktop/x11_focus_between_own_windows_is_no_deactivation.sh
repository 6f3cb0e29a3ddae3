#!/usr/bin/env bash
# Focus that moves between the saver's own windows (L's, the saver's, and
# R's) is no deactivation: the saver plays on, and a key pressed with R's
# window focused still ends the run. Focus that leaves them all for 50 ms and
# comes back is none; focus that leaves them for good is one: the run ends
# with exit 0 and the media under their stored names.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/monitors.bash"
install_product
two_monitors

window_at() {  # the saver's window of geometry $1
  xwininfo -root -children | awk -v g="$1" '/"Mireval 2"/ && $(NF - 1) == g { print $1 }'
}

start_saver
expect_windows_within "$(printf '1280x1024+1920+0\n1920x1080+0+0')" 5
right=$(window_at 1280x1024+1920+0)
left=$(window_at 1920x1080+0+0)
xdotool windowfocus "$right"
expect_still_running "the focus moved to R's window"
xdotool windowfocus "$left"
expect_still_running "the focus moved back to L's window"
xdotool windowfocus "$right"
sleep 0.3
xdotool key --clearmodifiers a
expect_clean_exit "a key press with R's window focused"
expect_media_renamed_back
echo "focus between the saver's windows: no deactivation; a key on R ends the run"

# Focus that leaves them all for a moment (50 ms) and comes back to one of
# them, as a window that pops up and goes takes it, is none either; it still
# ends the run once it stays away.
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
start_saver
expect_windows_within "$(printf '1280x1024+1920+0\n1920x1080+0+0')" 5
left=$(window_at 1920x1080+0+0)
# (A saver that ended at once has taken its window away from xdotool.)
xdotool windowfocus "$root" sleep 0.05 windowfocus "$left" 2>/dev/null || true
expect_still_running "the focus away to the root window for 50 ms and back"
echo "focus away for 50 ms and back: no deactivation"
xdotool windowfocus "$root"
expect_clean_exit "the focus leaving the saver's windows"
expect_media_renamed_back
echo "focus to the root window: a deactivation, exit 0"
