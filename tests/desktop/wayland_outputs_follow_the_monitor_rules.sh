#!/usr/bin/env bash
# The monitor rules on a Wayland compositor's outputs (headless sway: its
# 1280x720 output, and a 1024x768 one made by swaymsg create_output), on
# both paths: with `all` each output shows the picture letterboxed, with
# `primary` the output at the origin shows it and the other is black; an
# output added during the run is covered too, by the rule's role for it,
# and one removed during the run leaves the others playing.
# A key ends each run with exit 0 and the names back.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/wayland_run.bash"
install_product
start_compositor
swaymsg -q create_output || fail "swaymsg create_output failed"
swaymsg -q output HEADLESS-2 resolution 1024x768 position 1280 0 || fail "cannot size the second output"
keep_a_keyboard

# What an output's screenshot shows: "picture" (letterboxed: black bars of
# the width given, 0 when the picture fills it, around a picture), "black",
# or "other". Sets `measured`.
shows_on() {  # output, bar, width, height
  local shot=$work/$1.png bar=$2 width=$3 height=$4 left=0 right=0 inside whole
  grim -o "$1" "$shot" || fail "grim took no screenshot of $1"
  mean() { convert "$shot" -crop "$1" +repage -colorspace Gray -format '%[fx:mean]' info:; }
  if [ "$bar" -gt 0 ]; then
    left=$(mean $((bar - 8))x"$height"+0+0)
    right=$(mean $((bar - 8))x"$height"+$((width - bar + 8))+0)
  fi
  inside=$(mean $((width - 2 * bar - 20))x$((height - 20))+$((bar + 10))+10)
  whole=$(convert "$shot" -colorspace Gray -format '%[fx:maxima]' info:)
  measured="bars $left $right, picture $inside, brightest $whole"
  if awk -v l="$left" -v r="$right" -v i="$inside" 'BEGIN { exit !(l < 0.01 && r < 0.01 && i > 0.03) }'; then
    echo picture
  elif awk -v w="$whole" 'BEGIN { exit !(w < 0.02) }'; then
    echo black
  else
    echo other
  fi
}
# Waits up to 20 s for an output to show what is expected.
expect_on() {  # output, picture|black, bar, width, height
  local output=$1 expected=$2 seen
  shift 2
  for _ in $(seq 40); do
    seen=$(shows_on "$output" "$@")
    [ "$seen" = "$expected" ] && return 0
    kill -0 "$saver_pid" 2>/dev/null || fail "the saver ended by itself"
    sleep 0.5
  done
  fail "$output shows $seen, not $expected ($measured)"
}

# 800x600 on 1280x720: bars of 160; on 1024x768 the picture fills it.
# path rule second-output's-role
cases=(
  "cpu all picture"
  "gpu all picture"
  "cpu primary black"
  "gpu primary black"
)
for case in "${cases[@]}"; do
  read -r path rule second <<<"$case"
  MIREVAL_MONITORS=$rule start_wayland_saver "$path"
  expect_on HEADLESS-1 picture 160 1280 720
  expect_on HEADLESS-2 "$second" 0 1024 768
  press_keys a
  expect_exit_within "a key ($path, $rule)" 30 0
  expect_media_renamed_back
done

# An output added while the saver runs is covered by the rule's role for it ...
for case in "cpu all picture" "cpu primary black"; do
  read -r path rule third <<<"$case"
  MIREVAL_MONITORS=$rule start_wayland_saver "$path"
  swaymsg -q create_output || fail "swaymsg create_output failed"
  added=$(swaymsg -t get_outputs | python3 -c 'import json, sys; print(sorted(o["name"] for o in json.load(sys.stdin))[-1])')
  swaymsg -q output "$added" resolution 800x600 position 2304 0 || fail "cannot size the added output"
  expect_on "$added" "$third" 0 800 600
  expect_on HEADLESS-1 picture 160 1280 720
  # ... and one that goes leaves the others playing.
  swaymsg -q output "$added" disable || fail "cannot disable $added"
  sleep 2
  expect_still_running "an output went ($rule)"
  expect_on HEADLESS-1 picture 160 1280 720
  press_keys a
  expect_exit_within "a key after an output came and went ($rule)" 30 0
  expect_media_renamed_back
done
echo "Wayland outputs: every output shows the picture with all, the others black with primary, on both paths; an added output is covered by its role, and a removed one leaves the run playing"
