#!/usr/bin/env bash
# The saver on every output of a Wayland compositor (headless sway with a
# second output made by swaymsg create_output, of another size): each shows
# the picture letterboxed, and a key ends the run with exit 0.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/wayland_run.bash"
install_product
start_compositor
swaymsg -q create_output || fail "swaymsg create_output failed"
swaymsg -q output HEADLESS-2 resolution 1024x768 position 1280 0 || fail "cannot size the second output"
keep_a_keyboard

# Whether an output's screenshot shows the picture letterboxed: output, bar
# width (0: the picture fills it), output width, output height. Says what
# it measured.
letterboxed_on() {
  local shot=$work/$1.png bar=$2 width=$3 height=$4 left=0 right=0 inside
  grim -o "$1" "$shot" || fail "grim took no screenshot of $1"
  mean() { convert "$shot" -crop "$1" +repage -colorspace Gray -format '%[fx:mean]' info:; }
  if [ "$bar" -gt 0 ]; then
    left=$(mean $((bar - 8))x"$height"+0+0)
    right=$(mean $((bar - 8))x"$height"+$((width - bar + 8))+0)
  fi
  inside=$(mean $((width - 2 * bar - 20))x$((height - 20))+$((bar + 10))+10)
  measured="bars $left $right, picture $inside"
  awk -v l="$left" -v r="$right" -v i="$inside" 'BEGIN { exit !(l < 0.01 && r < 0.01 && i > 0.03) }'
}
# Waits up to 20 s for it.
expect_letterboxed_on() {
  for _ in $(seq 40); do
    letterboxed_on "$@" && return 0
    kill -0 "$saver_pid" 2>/dev/null || fail "the saver ended by itself"
    sleep 0.5
  done
  fail "$1 does not show the picture letterboxed ($measured)"
}

start_wayland_saver
# 800x600 on 1280x720: bars of 160; on 1024x768 the picture fills it.
expect_letterboxed_on HEADLESS-1 160 1280 720
expect_letterboxed_on HEADLESS-2 0 1024 768
press_keys a
expect_exit_within "a key" 30 0
expect_media_renamed_back
echo "Wayland saver: both outputs show the picture, a key ends it with exit 0"
