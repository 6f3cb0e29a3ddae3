#!/usr/bin/env bash
# What a newcomer meets first: `mireval --help` answers; a command line
# without a switch the program knows, and /s before any setup, keep their
# exit code and message but add one line on standard error saying what to
# do; demo.sh without a display stops at once and says so; the media
# generator says what it makes; the X server has the core fonts that SDL's
# message boxes need.
source "$(dirname "$0")/lib/desktop_run.bash"
export MIREVAL_DIALOGS=stderr

"$program" --help >"$work/help.txt" 2>&1 || fail "mireval --help did not exit with 0"
for says in "/s" "/c" "/u" "MIREVAL_MACHINE" "DISPLAY" "WAYLAND_DISPLAY" "MIREVAL_MONITORS" "$MIREVAL_MACHINE" "mireval-setup"; do
  grep -qF -- "$says" "$work/help.txt" || fail "mireval --help does not mention $says: $(cat "$work/help.txt")"
done

for line in "" "/x" "--bogus"; do
  set +e; "$program" $line >"$work/out.txt" 2>"$work/err.txt"; code=$?; set -e
  [ "$code" -eq 255 ] || fail "mireval $line exited with $code, not 255"
  [ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "mireval $line: not one line: $(cat "$work/err.txt")"
  grep -q "/s run the screen saver" "$work/err.txt" || fail "mireval $line does not name the switches"
done

set +e; env -u DISPLAY "$program" /s >"$work/out.txt" 2>"$work/err.txt"; code=$?; set -e
[ "$code" -eq 255 ] || fail "/s before any setup exited with $code"
grep -q "Cannot read settings from registry, try to reinstall the Screensaver" "$work/err.txt" \
  || fail "the product's message is gone: $(cat "$work/err.txt")"
grep -q "install it with mireval-setup" "$work/err.txt" || fail "no word about mireval-setup: $(cat "$work/err.txt")"
[ "$(grep -c "^mireval:" "$work/err.txt")" -eq 1 ] || fail "not one added line: $(cat "$work/err.txt")"

demo=$(dirname "$0")/../../scripts/demo.sh
set +e; env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 bash "$demo" >"$work/demo.txt" 2>&1; code=$?; set -e
[ "$code" -eq 1 ] || fail "demo.sh without a display exited with $code: $(cat "$work/demo.txt")"
grep -q "no display" "$work/demo.txt" || fail "demo.sh does not say the display is missing: $(cat "$work/demo.txt")"

"$mediagen" demo "$work/media" >"$work/mediagen.txt"
grep -q "screen0.dat" "$work/mediagen.txt" && grep -q "screen1.dat" "$work/mediagen.txt" \
  || fail "the media generator does not say what it makes: $(cat "$work/mediagen.txt")"
# The demo's sound track is PCM (its loop has no decoder's swell at the seam).
grep -q "screen1.dat.*16-bit PCM" "$work/mediagen.txt" && ! grep -q "MP3" "$work/mediagen.txt" \
  || fail "the media generator misnames the sound track's coding: $(cat "$work/mediagen.txt")"

start_x_server
xlsfonts -fn fixed >/dev/null 2>&1 || fail "the X server has no core font 'fixed' (xfonts-base)"
echo "first hour: --help, the switch and setup lines, demo.sh's display check, the generator's words, core fonts"
