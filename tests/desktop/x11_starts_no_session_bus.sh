#!/usr/bin/env bash
# Without a session bus (no DBUS_SESSION_BUS_ADDRESS, none in
# $XDG_RUNTIME_DIR) and with dbus-x11 installed, where libdbus would
# autolaunch one: a run in windows of its own (ended by a key) and a run in
# a given window (ended by SIGTERM) start no bus, map no window but their
# own, and leave no process behind; nor do the setup and the idle starter
# (until its SIGTERM). A link the menu opens still reaches
# xdg-open with the session bus the saver was given: none, or the
# address it had.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/monitors.bash"
source "$(dirname "$0")/lib/given_window.bash"
[ -x "$window_giver" ] || fail "no window giver given"
command -v dbus-launch >/dev/null || fail "dbus-x11 is not installed: the autolaunch this test guards against cannot happen"
install_product
test_bus=$DBUS_SESSION_BUS_ADDRESS
unset DBUS_SESSION_BUS_ADDRESS
mkdir -p -m 0700 "$work/runtime" "$work/home"
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home

# The top-level windows that are not the saver's.
foreign_windows() { xwininfo -root -children | grep '^     0x' | grep -v '"Mireval 2"' || true; }
# dbus-launch's autolaunch names its bus on the X server by a selection.
expect_no_bus_started() {  # what
  local atoms
  atoms=$(xlsatoms 2>/dev/null | grep -c _DBUS_SESSION_BUS_SELECTION_ || true)
  [ "$atoms" -eq 0 ] || fail "$1: a session bus was autolaunched on the X server"
}

start_x_server
before=$(foreign_windows)
start_saver
sleep 1
[ "$(foreign_windows)" = "$before" ] \
  || fail "own windows: a window not the saver's appeared: $(foreign_windows)"
xdotool key --clearmodifiers a
expect_clean_exit "a key, without a session bus"
expect_no_bus_started "own windows"
expect_nothing_left "own windows"
echo "own windows: no bus started, no window but the saver's, nothing left"

start_x_server
start_giver 1 100 100 400 300
before=$(top_level_windows)
env "$run_mark" SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 MIREVAL_RENDERER=cpu \
  "$installed" -window-id "${giver_id[1]}" >"$work/saver.log" 2>&1 &
saver_pid=$!
wait_for_picture_in "$(picture_in 400 300 100 100)" "$saver_pid" "the saver in the given window"
[ "$(top_level_windows)" = "$before" ] \
  || fail "given window: a top-level window appeared: $(xwininfo -root -children | grep '^     0x')"
kill -TERM "$saver_pid"
expect_exit_within "SIGTERM in a given window, without a session bus" 10
expect_no_bus_started "given window"
expect_nothing_left "given window"
echo "given window: no bus started, no window appeared, nothing left"

# The other programs of the product.
start_x_server
starter=$(dirname "$setup")/mireval-starter
env "$run_mark" "$setup" --monitors all >"$work/setup.log" 2>&1 || fail "the setup failed: $(cat "$work/setup.log")"
env "$run_mark" "$starter" --machine "$MIREVAL_MACHINE" >"$work/starter.log" 2>&1 &
starter_pid=$!
for _ in $(seq 100); do grep -q "watching" "$work/starter.log" && break; sleep 0.1; done
grep -q "watching" "$work/starter.log" || fail "the starter does not watch: $(cat "$work/starter.log")"
kill -TERM "$starter_pid"
wait "$starter_pid" || fail "the starter did not end cleanly on SIGTERM: $(cat "$work/starter.log")"
expect_no_bus_started "the setup and the starter"
[ -z "$(foreign_windows)" ] || fail "the setup and the starter: a window appeared: $(foreign_windows)"
expect_nothing_left "the setup and the starter"
echo "setup and starter: no bus started, no window, nothing left"

# xdg-open records the session bus it was given.
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\${DBUS_SESSION_BUS_ADDRESS-none}" >>"$work/bus_seen.txt"
SCRIPT
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
for given in none "$test_bus"; do
  rm -f "$work/bus_seen.txt"
  start_x_server
  if [ "$given" = none ]; then start_saver; else DBUS_SESSION_BUS_ADDRESS=$given start_saver; fi
  open_web_site_link
  expect_clean_exit "the web site link (session bus: $given)"
  for _ in $(seq 50); do [ -s "$work/bus_seen.txt" ] && break; sleep 0.1; done
  [ "$(cat "$work/bus_seen.txt" 2>/dev/null)" = "$given" ] \
    || fail "xdg-open was given the session bus $(cat "$work/bus_seen.txt" 2>/dev/null), not $given"
done
echo "links: xdg-open gets the session bus the saver was given"
echo "no session bus: the saver starts none and leaves nothing behind"
