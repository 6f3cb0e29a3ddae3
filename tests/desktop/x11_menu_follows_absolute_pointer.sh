#!/usr/bin/env bash
# Absolute pointing devices (a remote desktop's XTest motion, a tablet, a
# virtual machine's pointer) work the menu: the cursor goes where the real
# pointer went. Absolute motion from the centre, where a run starts, to the
# help button and a click show the help panel; absolute motion from there to
# the panel's close box and a click hide it again.
source "$(dirname "$0")/lib/desktop_run.bash"
[ -x "$absolute_motion" ] || fail "no XTest helper given (argument 4)"
install_product
start_x_server
start_saver

# The X screen is 1024x768: the 800x600 picture is scaled by 1.28.
pointer=$(xdotool getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\1 \2/')
[ "$pointer" = "512 384" ] || fail "the run did not start with the pointer at the centre ($pointer)"

xdotool key space
sleep 2
import -window root "$work/menu.png"
expect_help_panel "Space" "$work/menu.png" hidden

"$absolute_motion" 288 645   # the help button, design (225, 504)
sleep 0.5
xdotool click 1
sleep 1
import -window root "$work/help.png"
expect_help_panel "absolute motion to the help button and a click" "$work/help.png" shown

"$absolute_motion" 851 46    # the help panel's close box, design (665, 36)
sleep 0.5
xdotool click 1
sleep 1
import -window root "$work/closed.png"
expect_help_panel "absolute motion to the close box and a click" "$work/closed.png" hidden

xdotool key Escape
sleep 2
expect_still_running "Esc"
xdotool key a
expect_clean_exit "a key after the menu was hidden"
echo "desktop run: absolute motion opened the help panel with a click and closed it again, exit 0"
