#!/usr/bin/env bash
# The user's own video, converted by the setup, in a real X server: the
# installed saver shows it full screen and moving, ends on a key press with
# exit code 0, and leaves the media under their stored names. The source is
# made here with the ffmpeg program (the setup itself only uses FFmpeg's
# libraries).
source "$(dirname "$0")/lib/desktop_run.bash"
command -v ffmpeg >/dev/null || fail "the ffmpeg program is needed to make the source video"
ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=1280x720:rate=30 \
  -f lavfi -i sine=frequency=440:sample_rate=48000 -t 4 \
  -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "$work/own.mp4" || fail "the source video was not made"
"$setup" --program "$program" --video "$work/own.mp4" >"$work/setup.log" 2>&1 || { cat "$work/setup.log" >&2; fail "the setup refused the video"; }
installed=$("$setup" --print-program)
[ -x "$installed" ] || fail "no installed program at $installed"
start_x_server
start_saver

expect_picture_moves "the converted video"

xdotool key --clearmodifiers a
expect_clean_exit "a key press"
expect_media_renamed_back
echo "desktop run: the converted video shown and moving, ended on a key, exit 0, media renamed back"
