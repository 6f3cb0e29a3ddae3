#!/usr/bin/env bash
# /s with no display to reach (DISPLAY unset, empty or naming no server):
# it fails at the display set-up with -6 (the run's failure exit, 255), says so in one line on
# standard error, shows no message box and leaves the media under their
# stored names. SDL's own offscreen fallback is no display.
source "$(dirname "$0")/lib/desktop_run.bash"
install_product

for display in unset "" ":97" "bogus:name"; do
  if [ "$display" = unset ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER MIREVAL_DIALOGS=stderr "$installed" /s >"$work/saver.log" 2>&1 &
  else
    env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" MIREVAL_DIALOGS=stderr "$installed" /s >"$work/saver.log" 2>&1 &
  fi
  saver_pid=$!
  expect_exit_within "no display ($display)" 30 255
  expect_media_renamed_back
  lines=$(grep -c '^mireval' "$work/saver.log" || true)
  [ "$lines" -eq 1 ] || fail "expected one diagnostic line with DISPLAY $display, got: $(cat "$work/saver.log")"
  grep -q 'no display' "$work/saver.log" || fail "the line does not say there is no display ($display)"
  grep -q 'answered' "$work/saver.log" && fail "a message box was shown ($display)"
done
echo "desktop run: without a display /s fails with -6, one line of its own on standard error, no message box"
