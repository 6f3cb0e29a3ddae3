#!/usr/bin/env bash
# A launcher may start the saver with standard input, output and error
# closed. They are /dev/null from the start, through a normal run (picture,
# menu, end on a key) and to its end, and never a descriptor the run opens
# later (the wake event, the X connection, a file). A run that reports an
# error (screen1.dat missing: "media files not found") must still end, with
# its exit code -1 (255), instead of writing its message into the X
# connection that took descriptor 2 and waiting on it.
source "$(dirname "$0")/lib/desktop_run.bash"
install_product
start_x_server

# Passes when descriptors 0, 1 and 2 of the running saver are /dev/null;
# $1 says when.
expect_standard_streams_on_null() {
  local fd target
  for fd in 0 1 2; do
    target=$(readlink "/proc/$saver_pid/fd/$fd" || echo closed)
    [ "$target" = /dev/null ] || fail "descriptor $fd is $target $1"
  done
}

SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 "$installed" /s <&- >&- 2>&- &
saver_pid=$!
wait_for_picture "a run with fds 0-2 closed"
expect_standard_streams_on_null "while the picture plays"
xdotool key --clearmodifiers space
sleep 1.5
expect_standard_streams_on_null "with the menu shown"
xdotool key --clearmodifiers space
sleep 1.5
xdotool key --clearmodifiers a
expect_clean_exit "a key, with fds 0-2 closed"
expect_media_renamed_back
echo "desktop run: with fds 0-2 closed they were /dev/null throughout a normal run, exit 0"

rm "$media_folder/screen1.dat"
MIREVAL_DIALOGS=stderr SDL_RENDER_DRIVER=software "$installed" /s <&- >&- 2>&- &
saver_pid=$!
expect_exit_within "a run with fds 0-2 closed and screen1.dat missing" 30 255
[ -f "$media_folder/screen0.dat" ] && [ ! -e "$media_folder/screen0.avi" ] \
  || fail "the video is not back under its stored name: $(ls "$media_folder")"
echo "desktop run: with fds 0-2 closed the failed run ended with exit code 255"
