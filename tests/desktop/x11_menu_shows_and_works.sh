#!/usr/bin/env bash
# The installed saver's menu in a real X server, worked with real input:
# Space shows the menu bar, a click on the help button shows the help panel,
# Left arrow lowers the volume the settings hold after the run, Esc fades
# the menu out and a key then ends the saver with exit code 0. Space twice
# with the pointer untouched, on one screen and on two monitors, leaves the
# run playing and the pointer where it was.
source "$(dirname "$0")/lib/desktop_run.bash"
install_product
start_x_server
start_saver

# The X screen is 1024x768: the 800x600 picture is scaled by 1.28.
bar=560x110+232+594      # the menu bar, design (181, 464) to (619, 550)
panel=620x250+215+52     # the help panel, design (168, 41) to (652, 236)

import -window root "$work/before.png"
xdotool key space
sleep 2
import -window root "$work/menu.png"
expect_change "Space shows no menu bar" "$(crop_change "$work/before.png" "$work/menu.png" "$bar")" 0.08

# From the centre (400, 300) to the help button (225, 504), in screen pixels.
xdotool mousemove_relative -- -224 262
sleep 0.5
xdotool click 1
sleep 1
import -window root "$work/help.png"
expect_change "a click on the help button shows no help panel" \
  "$(crop_change "$work/menu.png" "$work/help.png" "$panel")" 0.08
# The video alone may change that part as much.
expect_help_panel "a click on the help button" "$work/help.png" shown
xdotool click 1   # closes it again

xdotool key Left
sleep 0.3
xdotool key Left
sleep 0.3
xdotool key Escape
sleep 2
import -window root "$work/hidden.png"
expect_change "Esc leaves the menu bar on the screen" "$(crop_change "$work/menu.png" "$work/hidden.png" "$bar")" 0.08
expect_still_running "Esc"
xdotool key a
expect_clean_exit "a key after the menu was hidden"
expect_media_renamed_back
# The setup's 9400, two steps down.
grep -q '"Sound volume"=dword:000020d0' "$MIREVAL_MACHINE/registry.txt" \
  || fail "the volume after two Left arrows is not 8400: $(grep 'Sound volume' "$MIREVAL_MACHINE/registry.txt")"
echo "desktop run: menu bar on Space, help panel on a click, volume 8400 kept, Esc hid the menu, exit 0"

# Space, then Space again, with the pointer left where it is: closing the
# menu moves nothing, so the run plays on and the pointer stays put. On one
# screen with the pointer where the X server put it (it has not moved since
# the start), and on two monitors with it resting over R, away from the
# window that has the focus.
source "$(dirname "$0")/lib/monitors.bash"
one_screen() { start_x_server; }
resting_on_r() { two_monitors; xdotool mousemove 2500 500; }
for layout in one_screen resting_on_r; do
  "$layout"
  start_saver
  place=$(xdotool getmouselocation | cut -d' ' -f1,2)
  xdotool key space
  sleep 2
  xdotool key space
  sleep 2  # the menu fades out
  expect_still_running "Space twice, the pointer untouched ($layout)"
  [ "$(xdotool getmouselocation | cut -d' ' -f1,2)" = "$place" ] \
    || fail "the pointer moved from $place to $(xdotool getmouselocation) ($layout)"
  xdotool key a
  expect_clean_exit "a key after the menu was closed with Space ($layout)"
  expect_media_renamed_back
  echo "$layout: Space twice with the pointer untouched: still playing, the pointer at $place"
done
