#!/usr/bin/env bash
# A launcher may start the saver with standard input, output and error
# closed. A run that reports an error (screen1.dat missing: "media files not
# found") must still end, with its exit code -1 (255), instead of writing its
# message into the X connection that took descriptor 2 and waiting on it.
source "$(dirname "$0")/lib/desktop_run.bash"
install_product
start_x_server
rm "$media_folder/screen1.dat"

MIREVAL_DIALOGS=stderr SDL_RENDER_DRIVER=software "$installed" /s <&- >&- 2>&- &
saver_pid=$!
expect_exit_within "a run with fds 0-2 closed and screen1.dat missing" 30 255
[ -f "$media_folder/screen0.dat" ] && [ ! -e "$media_folder/screen0.avi" ] \
  || fail "the video is not back under its stored name: $(ls "$media_folder")"
echo "desktop run: with fds 0-2 closed the failed run ended with exit code 255"
