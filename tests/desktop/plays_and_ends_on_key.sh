#!/usr/bin/env bash
# The installed screen saver on the desktop host, in a real X server: it shows
# the video full screen, ends on a key press with exit code 0, and leaves the
# media under their stored names.
# Arguments: the mireval, mireval-setup and mireval-mediagen programs.
set -euo pipefail
program=$1 setup=$2 mediagen=$3

work=$(mktemp -d)
xvfb_pid=
saver_pid=
cleanup() {
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export MIREVAL_MACHINE=$work/machine
"$mediagen" demo "$work/media" >/dev/null
"$setup" --program "$program" --media "$work/media" >/dev/null
installed=$("$setup" --print-program)
[ -x "$installed" ] || fail "no installed program at $installed"

# A private X server on a free display number.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 display_number <"$work/displayfd" || fail "Xvfb did not start"
export DISPLAY=:$display_number

# Xvfb has no GPU: SDL's GL renderer would load the GL driver and unload it
# again at exit, which the leak checker can no longer attribute. The software
# renderer is what such a server offers anyway.
SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 "$installed" /s >"$work/saver.log" 2>&1 &
saver_pid=$!

# Wait for the saver's window, then for the video to be on screen.
for _ in $(seq 100); do
  xdotool search --onlyvisible --name . >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 3
kill -0 "$saver_pid" 2>/dev/null || { cat "$work/saver.log" >&2; fail "the saver ended by itself"; }
import -window root "$work/shot1.png"
sleep 1
import -window root "$work/shot2.png"

# The screen shows a picture (not one flat colour) and it moves.
spread=$(convert "$work/shot1.png" -colorspace Gray -format '%[fx:standard_deviation]' info:)
awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || fail "the screen is flat (deviation $spread)"
change=$( (compare -metric RMSE "$work/shot1.png" "$work/shot2.png" null: 2>&1 || true) | sed -E 's/.*\(([0-9.e-]+)\).*/\1/')
awk -v c="$change" 'BEGIN { exit !(c > 0.0005) }' || fail "the picture does not move (RMSE $change)"

window=$(xdotool search --onlyvisible --name . 2>/dev/null | head -1 || true)
[ -n "$window" ] && { xdotool windowfocus --sync "$window" 2>/dev/null || true; }
xdotool key --clearmodifiers a

status=0
for _ in $(seq 150); do
  kill -0 "$saver_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$saver_pid" 2>/dev/null; then cat "$work/saver.log" >&2; fail "the saver did not end on a key"; fi
wait "$saver_pid" || status=$?
saver_pid=
[ "$status" -eq 0 ] || { cat "$work/saver.log" >&2; fail "exit code $status"; }

media="$MIREVAL_MACHINE/drive_c/Program Files/Lirapix/Screen Savers/Mireval 2"
[ -f "$media/screen0.dat" ] && [ -f "$media/screen1.dat" ] || fail "media not renamed back: $(ls "$media")"
[ ! -e "$media/screen0.avi" ] && [ ! -e "$media/screen1.wav" ] || fail "playing names left behind"
echo "desktop run: picture shown, ended on a key, exit 0, media renamed back"
