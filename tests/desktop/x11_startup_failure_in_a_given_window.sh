#!/usr/bin/env bash
# A run inside a window another program gave that cannot start: nothing
# installed, the sound track missing, a window that is input-only, a
# window that is not there. Each ends at once (within 3 s on a loaded
# machine) with exit code 255, says why on standard error (the product's
# message where it has one, else one line of the host's; never a box,
# never Xlib's own report), maps no window of its own over the giver's
# screen and leaves no process behind.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/monitors.bash"
source "$(dirname "$0")/lib/given_window.bash"
[ -x "$window_giver" ] || fail "no window giver given"
unset MIREVAL_DIALOGS
settings_message="Cannot read settings from registry, try to reinstall the Screensaver"
media_message="Screensaver media files not found, try to reinstall it"

# case name | machine state | window (normal, input-only, absent) | handed over as | what standard error says
cases=(
  "nothing installed|empty|normal|switch|$settings_message"
  "sound track missing|no-sound|normal|variable|$media_message"
  "input-only window|installed|input-only|switch|mireval: cannot open the full-screen display (the window 0x"
  "no such window|installed|absent|variable|is not there"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name state window how says <<<"$case"
  case $state in
    empty) export MIREVAL_MACHINE=$work/empty-machine; installed=$program ;;
    *)
      export MIREVAL_MACHINE=$work/machine
      install_product
      [ "$state" = no-sound ] && rm "$media_folder/screen1.dat"
      ;;
  esac
  start_x_server
  if [ "$window" = input-only ]; then start_giver 1 100 100 400 300 input-only; else start_giver 1 100 100 400 300; fi
  id=${giver_id[1]}
  [ "$window" = absent ] && id=$((id + 4096))
  windows_before=$(top_level_windows)
  if [ "$how" = variable ]; then
    env "$run_mark" XSCREENSAVER_WINDOW="$id" "$installed" /s >"$work/saver.log" 2>&1 &
  else
    env "$run_mark" "$installed" -window-id "$(printf '0x%x' "$id")" >"$work/saver.log" 2>&1 &
  fi
  saver_pid=$!
  # A box over the giver's screen would show while the run waits for it.
  sleep 0.5
  [ "$(top_level_windows)" = "$windows_before" ] \
    || fail "$name: a window of the saver's own appeared: $(xwininfo -root -children | grep '^     0x')"
  expect_exit_within "$name" 3 255
  grep -qF -- "$says" "$work/saver.log" || fail "$name: standard error does not say \"$says\": $(cat "$work/saver.log")"
  ! grep -q "X Error" "$work/saver.log" || fail "$name: Xlib's own report: $(cat "$work/saver.log")"
  expect_nothing_left "$name"
  if [ "$state" = no-sound ]; then
    [ -f "$media_folder/screen0.dat" ] && [ ! -e "$media_folder/screen0.avi" ] || fail "$name: the video kept its playing name"
  fi
  giver_say 1 focus  # the giver is still there and answers
  kill "${giver_pid[1]}" 2>/dev/null || true
  echo "$name: ended with 255 at once, said why on standard error, no window of its own, nothing left"
done
