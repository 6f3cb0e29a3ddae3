#!/usr/bin/env bash
# How loud a fresh install plays the demo sound track: the installed saver
# runs 25 s (SECONDS) on SDL's disk driver, which records every sample it
# plays, and FFmpeg's ebur128 filter gives the recording's integrated
# loudness and true peak. Needs ffmpeg (installed when missing).
#
#   bash bench/sound_loudness.sh MIREVAL MIREVAL-SETUP MIREVAL-MEDIAGEN [SECONDS]
source "$(dirname "$0")/../tests/desktop/lib/desktop_run.bash"
seconds=${4:-25}
if ! command -v ffmpeg >/dev/null; then
  sudo_cmd=; [ "$(id -u)" -ne 0 ] && sudo_cmd=sudo
  $sudo_cmd apt-get install -y --no-install-recommends ffmpeg >/dev/null
fi
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/heard.raw
install_product
start_x_server
start_saver
sleep "$seconds"
xdotool key --clearmodifiers a
expect_clean_exit "a key press"
ffmpeg -nostats -f s16le -ar 44100 -ac 2 -i "$work/heard.raw" -af ebur128=peak=true -f null - 2>&1 |
  awk '/Summary:/ { on = 1 } on && /I:|Peak:/ { print }'
