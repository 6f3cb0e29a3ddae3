#!/usr/bin/env bash
# The saver in a Wayland session with DISPLAY unset, against a real
# compositor (headless sway, one 1280x720 output), on the path it takes
# there without a GPU (the CPU's) and on the GPU path: the picture
# letterboxed on the output in a screenshot, its window holding no idle
# inhibitor, and a key or SIGTERM ending the run with exit 0 and the media
# under their stored names; a start after the seat's only keyboard went
# away (a virtual keyboard that ended) runs as any other; the compositor's
# end (the session's) ends the run with exit 0 and the names back; the settings
# dialog, which SDL's Wayland driver shows only through a dialog program
# (zenity), on standard error without one.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/wayland_run.bash"
install_product
start_compositor
keep_a_keyboard

# 800x600 on 1280x720: 960x720 at x 160, black bars of 160 on each side.
# Mean grey of a part of the screenshot the wait for the picture took.
mean_of() { convert "$work/first.png" -crop "$1" +repage -colorspace Gray -format '%[fx:mean]' info:; }
expect_letterboxed() {
  wait_for_wayland_picture "$1"
  local left right inside
  left=$(mean_of 150x720+0+0) right=$(mean_of 150x720+1130+0) inside=$(mean_of 940x700+170+10)
  awk -v l="$left" -v r="$right" -v i="$inside" 'BEGIN { exit !(l < 0.01 && r < 0.01 && i > 0.03) }' ||
    fail "$1: not letterboxed (bars $left $right, picture $inside)"
}

# path | end | how
cases=(
  "|a key|press_keys a"
  "|SIGTERM|kill -TERM \$saver_pid"
  "gpu|a key|press_keys a"
  "gpu|SIGTERM|kill -TERM \$saver_pid"
  "|SIGTERM after the keyboard went|kill -TERM \$saver_pid"
)
for case in "${cases[@]}"; do
  IFS='|' read -r path what how <<<"$case"
  if [[ $what == *"keyboard went"* ]]; then
    kill "$keyboard_pid" && keyboard_pid=
    sleep 0.5
  fi
  start_wayland_saver "$path"
  expect_letterboxed "before $what (${path:-own choice})"
  inhibitors=$(saver_idle_inhibitors)
  [ "$inhibitors" = "none none False" ] || fail "the saver's window holds an idle inhibitor: $inhibitors"
  eval "$how"
  expect_exit_within "$what (${path:-own choice})" 30 0
  expect_media_renamed_back
done
if ! command -v zenity >/dev/null; then
  status=0
  timeout 30 env -u MIREVAL_DIALOGS "$installed" /c >"$work/dialog.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "/c ended with $status: $(cat "$work/dialog.log")"
  grep -q "Screensaver v2.1" "$work/dialog.log" && grep -q "answered: Close" "$work/dialog.log" ||
    fail "/c did not fall back to standard error: $(cat "$work/dialog.log")"
fi
# The session's end: the compositor goes while the saver runs.
start_wayland_saver
kill "$compositor_pid"
wait "$compositor_pid" 2>/dev/null || true
compositor_pid=
expect_exit_within "the compositor's end" 30 0
expect_media_renamed_back
echo "Wayland saver: letterboxed on the output on both paths, no idle inhibitor, a key and SIGTERM end it with exit 0 and the names back, also after the keyboard went, and the compositor's end ends it; /c on standard error"
