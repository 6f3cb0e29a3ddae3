#!/usr/bin/env bash
# Inside a window another program gives (a screen-saver daemon's, a screen
# locker's): with XSCREENSAVER_WINDOW and /s on the CPU path, and with
# -window-id on the GPU path, the picture shows letterboxed in that window
# and follows its resize to another aspect within 1 s; no window of the
# saver's own appears, the giver keeps the keyboard focus, and another
# client can still grab the keyboard and the pointer; keys, clicks and
# pointer motion leave it running; SIGTERM ends it with 0 within 1 s plus
# the wind-up's pauses (about 400 ms), with the media under their stored names
# and the X server's screen-saver settings (`xset q`) as they were. The
# window destroyed under it ends the run by itself, as a lost display does.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/monitors.bash"
source "$(dirname "$0")/lib/given_window.bash"
[ -x "$window_giver" ] || fail "no window giver given"
install_product

# start_in_window PATH HOW: the saver on PATH (cpu, gpu) in giver 1's window,
# handed over as HOW (variable, switch).
start_in_window() {
  local path=$1 how=$2 asan=${ASAN_OPTIONS:-}
  local -a run=(env "$run_mark" MIREVAL_RENDERER="$path")
  # The GPU path under Xvfb is Mesa's GL, whose unload at exit the leak
  # checker cannot attribute; the CPU path takes SDL's software renderer.
  if [ "$path" = gpu ]; then
    run+=(ASAN_OPTIONS="${asan:+$asan:}detect_leaks=0")
  else
    run+=(SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0)
  fi
  if [ "$how" = variable ]; then
    run+=(XSCREENSAVER_WINDOW="${giver_id[1]}" "$installed" /s)
  else
    run+=("$installed" -window-id "$(printf '0x%x' "${giver_id[1]}")")
  fi
  "${run[@]}" >"$work/saver.log" 2>&1 &
  saver_pid=$!
}

check_path() {
  local path=$1 how=$2 what="$1 path, window by $2"
  # Xvfb would put its settings back each time its last client goes.
  start_x_server 1024x768 -noreset
  # Not whole minutes: a saver that wrote the server's timeout back would change it.
  xset s 630 120 s noblank
  xset q >"$work/xset.before"
  start_giver 1 100 100 480 240
  local windows_before
  windows_before=$(top_level_windows)
  start_in_window "$path" "$how"
  wait_for_picture_in "$(picture_in 480 240 100 100)" "$saver_pid" "$what"
  expect_letterboxed_in 100 100 480 240 "$what"
  [ "$(top_level_windows)" = "$windows_before" ] \
    || fail "$what: a top-level window appeared: $(xwininfo -root -children | grep '^     0x')"
  expect_focus_kept 1 "$what"
  "$window_giver" grab >"$work/grab.txt" || fail "$what: another client cannot grab: $(cat "$work/grab.txt")"

  # Another aspect: the picture follows within 1 s.
  giver_say 1 resize 240 400
  local start=$(now_ms) followed=
  while [ $(($(now_ms) - start)) -le 1000 ]; do
    import -window root "$work/resized.png"
    if letterboxed_in "$work/resized.png" 100 100 240 400; then followed=$(($(now_ms) - start)); break; fi
  done
  [ -n "$followed" ] || fail "$what: the picture did not follow the resize to 240x400 within 1 s"
  echo "$what: resize followed within $followed ms"

  # Input is the giver's: nothing of it ends the run.
  xdotool mousemove 150 150 sleep 0.2 mousemove 900 700 click 1 key --clearmodifiers a Escape
  xdotool key --window "${giver_id[1]}" b
  "$absolute_motion" 120 450
  expect_still_running "$what: keys, a click and pointer motion"
  expect_focus_kept 1 "$what, after the input"

  # 1 s, plus the wind-up's pauses (200 ms in the teardown, 200 ms
  # for the desktop to settle), plus room for a loaded machine.
  kill -TERM "$saver_pid"
  expect_exit_within_ms "$what: SIGTERM" 2000
  expect_media_renamed_back
  expect_nothing_left "$what"
  xset q >"$work/xset.after"
  diff "$work/xset.before" "$work/xset.after" >&2 || fail "$what: the X server's screen-saver settings changed"
  echo "$what: letterboxed, followed, input left alone, SIGTERM ended it with 0"
}

check_path cpu variable
check_path gpu switch

# The window destroyed under the saver, on each path: the run ends by itself.
# Destroyed under a server grab, the saver's drawing waits meanwhile and is
# refused once the window has gone: that X error, not the window's
# destruction notice, is then the first the saver hears of it, and it must
# reach the saver's own handler (SDL's would end the process with 1).
for entry in "cpu destroy" "gpu destroy" "cpu destroy-grabbed" "gpu destroy-grabbed"; do
  read -r path how <<<"$entry"
  start_x_server 1024x768
  start_giver 1 0 0 400 300
  start_in_window "$path" switch
  wait_for_picture_in "$(picture_in 400 300 0 0)" "$saver_pid" "$path path before the window goes"
  giver_say 1 "$how"
  expect_exit_within "the given window destroyed ($path path, $how)" 10
  expect_media_renamed_back
  grep -q "the window to draw into is gone" "$work/saver.log" || fail "$path path, $how: no line about the window gone"
  ! grep -q "X Error" "$work/saver.log" || fail "$path path, $how: an X error reached Xlib's handler"
  echo "$path path: the given window destroyed ($how) ended the run with 0, names restored"
done
echo "given window: the saver draws into it and leaves the rest to its owner"
