#!/usr/bin/env bash
# The pointer in a Wayland session, against a real compositor (headless
# sway, one 1280x720 output) with a lasting virtual pointer (wayvnc's,
# moved and pressed through sway's own seat commands), on the CPU path the
# saver takes there without a GPU: a move of 50 px or less leaves the run
# alone, a longer one or a click ends it with exit 0 and the names back;
# in the menu the pointer is held (long moves end nothing), its steps
# move the menu's cursor to the help button, and a click opens the help
# panel.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/wayland_run.bash"
install_product
start_compositor
keep_a_keyboard
keep_a_pointer

# The 800x600 picture is 960x720 at x 160 on the output: 1.2 screen pixels
# a design unit. The help panel's key names, design (160, 66) to (230, 166).
help_keys=84x120+352+79

# what | how | outcome
cases=(
  "a move of 40 px|move_pointer_by 40 0|running"
  "a move of 120 px|move_pointer_by 120 0|ended"
  "a click|click_pointer|ended"
)
for case in "${cases[@]}"; do
  IFS='|' read -r what how outcome <<<"$case"
  start_wayland_saver cpu
  eval "$how"
  if [ "$outcome" = running ]; then
    expect_still_running "$what"
    kill -TERM "$saver_pid"
  fi
  expect_exit_within "$what" 30 0
  expect_media_renamed_back
done

start_wayland_saver cpu
press_keys -k space
sleep 2
grim "$work/menu.png"
expect_help_panel "Space" "$work/menu.png" hidden
# Steps of a mouse, each within the mode: held, they end nothing, and the
# menu's cursor stops at the picture's edges.
for _ in 1 2 3 4; do move_pointer_by 300 300; done
expect_still_running "long moves in the menu"
for _ in 1 2 3 4 5 6; do move_pointer_by -300 -300; done  # to the top-left corner
for _ in 1 2 3; do move_pointer_by 90 200; done          # to the help button, design (225, 504)
move_pointer_by 0 5
sleep 0.5
click_pointer
sleep 1
grim "$work/help.png"
expect_help_panel "steps to the help button and a click" "$work/help.png" shown
press_keys -k Escape
sleep 2
expect_still_running "Esc"
press_keys a
expect_exit_within "a key after the menu was hidden" 30 0
expect_media_renamed_back
echo "Wayland pointer: 40 px leave the run alone, 120 px or a click end it with exit 0; in the menu long moves end nothing and steps and a click open the help panel"
