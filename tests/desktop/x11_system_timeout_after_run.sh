#!/usr/bin/env bash
# At the end of a run the installed saver hands the X server its wait time:
# the server's timeout at the start, in whole minutes, times 60. A timeout
# under a minute reads as 0 minutes, and 0 would switch the server's screen
# saver off: the server keeps its timeout then, and screen saving stays on.
source "$(dirname "$0")/lib/desktop_run.bash"
install_product
# Xvfb would put its settings back each time its last client goes (xset's
# own exit, on a loaded machine, before the saver connects).
start_x_server 1024x768 -noreset

# The X server's timeout before a run, and after it.
cases=("125 120" "5 5")
for c in "${cases[@]}"; do
  read -r before after <<<"$c"
  xset s "$before"
  start_saver
  xdotool key --clearmodifiers a
  expect_clean_exit "a key press"
  timeout=$(xset q | awk '/timeout:/ { print $2; exit }')
  [ "$timeout" = "$after" ] || fail "the X server's timeout is $timeout after a run that read $before s, not $after"
  echo "desktop run: $before s read as $((before / 60)) minutes, the X server's timeout is $after s after the run"
done
