#!/usr/bin/env bash
# The idle starter in a real X server: registered by the setup as an XDG
# autostart entry, it starts the installed saver after the X server's
# timeout without input, again after the next idle time, and not while
# screen saving is off or system.ini names no existing file. A second
# starter exits at once, a Wayland session whose compositor cannot be
# reached is refused, and the starter's start is the logon.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/starter_run.bash"
trap 'end_starter_at_exit; cleanup' EXIT

# The setup's --autostart: the product, a starter in the machine folder and
# an autostart entry that runs it for this machine.
install_product_with_starter
[ -x "$starter" ] || fail "no starter installed at $starter"
grep -qxF "Exec=\"$starter\" --machine \"$MIREVAL_MACHINE\"" "$entry" || fail "autostart entry: $(cat "$entry")"

# The starter takes nothing that would hold the X server's blanking or DPMS off.
if nm -D --undefined-only "$starter" | grep -E 'XResetScreenSaver|XScreenSaverSuspend|XForceScreenSaver|XActivateScreenSaver'; then
  fail "the starter resets, suspends or forces the X server's saver"
fi

start_x_server
# A Wayland session is the compositor's, also with DISPLAY set (a build
# without Wayland, MIREVAL_WAYLAND=OFF, knows no such session: ctest then sets
# MIREVAL_BUILT_WAYLAND=OFF).
if [ "${MIREVAL_BUILT_WAYLAND:-ON}" = ON ]; then
  WAYLAND_DISPLAY=$work/no-compositor "$starter" --machine "$MIREVAL_MACHINE" 2>"$work/wayland.log" && fail "started in a Wayland session"
  grep -q "Wayland session" "$work/wayland.log" || fail "no word about Wayland: $(cat "$work/wayland.log")"
fi

export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
start_starter
grep -q "watching" "$work/starter.log" || fail "the starter did not start: $(cat "$work/starter.log")"
timeout 5 "$starter" --machine "$MIREVAL_MACHINE" 2>"$work/second.log" || fail "a second starter did not exit at once with 0"
grep -q "already watches" "$work/second.log" || fail "second starter: $(cat "$work/second.log")"

# The picture is up, then a key ends the saver with exit code 0.
end_saver_with_key() {
  wait_for_picture "the started saver"
  xdotool key --clearmodifiers a
  for _ in $(seq 300); do kill -0 "$saver_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$saver_pid" 2>/dev/null && fail "the started saver did not end on a key"
  for _ in $(seq 20); do grep -q "ended (exit code" "$work/starter.log" && break; sleep 0.1; done
  saver_pid=
}
# A run reads 5 s as 0 minutes; the host refuses a timeout of 0, so the X
# server keeps its 5 s for the next round.
xset s 5
for round in 1 2; do
  wait_for_start 7 || fail "round $round: no saver within the timeout plus 2 s: $(cat "$work/starter.log")"
  end_saver_with_key
  grep -c "ended (exit code 0)" "$work/starter.log" | grep -qx "$round" || fail "round $round: $(cat "$work/starter.log")"
  kill -0 "$starter_pid" 2>/dev/null || fail "the starter ended after round $round"
  xset q | grep -Eq "timeout: +5 " || fail "round $round: the X server's timeout is not 5 s: $(xset q | grep timeout)"
done

# Screen saving switched off in the machine's settings: nothing starts,
# until it is on again.
settings=$MIREVAL_MACHINE/system-settings.txt
[ -f "$settings" ] || fail "no system settings file after the runs"
sed -i 's/^ScreenSaveActive=.*/ScreenSaveActive=0/' "$settings"
# Input ends the X server's idle state before each new idle time.
idle_again() { xdotool mousemove_relative -- 1 0; xset s 5; }
idle_again
wait_for_start 8 && fail "a saver started with screen saving switched off"
grep -q "switched off" "$work/starter.log" || fail "no word about screen saving off: $(cat "$work/starter.log")"
sed -i 's/^ScreenSaveActive=.*/ScreenSaveActive=1/' "$settings"

# system.ini without the entry, then naming a missing file: nothing starts.
system_ini=$MIREVAL_MACHINE/drive_c/WINDOWS/system.ini
sed -i '/^SCRNSAVE.EXE=/d' "$system_ini"
idle_again
wait_for_start 8 && fail "a saver started with no SCRNSAVE.EXE in system.ini"
printf '[boot]\r\nSCRNSAVE.EXE=C:\\WINDOWS\\GONE.SCR\r\n' >"$system_ini"
idle_again
wait_for_start 8 && fail "a saver started for a missing file"
[ "$(grep -c "names no screen saver file" "$work/starter.log")" = 2 ] || fail "no word about the missing entry: $(cat "$work/starter.log")"
terminate_starter

# The uninstall schedules the program's deletion; the starter's start is
# the next logon, which deletes it.
"$installed" /u >"$work/uninstall.log" 2>&1 || fail "the uninstall failed: $(cat "$work/uninstall.log")"
[ -f "$installed" ] || fail "the program went before the logon"
start_starter
grep -q "logon ran 1 RunOnce" "$work/starter.log" || fail "logon: $(cat "$work/starter.log")"
[ ! -e "$installed" ] || fail "the logon left the program file"
# A starter that finds the product uninstalled takes itself back and ends.
for _ in $(seq 100); do kill -0 "$starter_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$starter_pid" 2>/dev/null && fail "the starter of an uninstalled product still runs"
wait "$starter_pid" || fail "the starter of an uninstalled product ended with $?"
starter_pid=
pgrep -f "$MIREVAL_MACHINE" >/dev/null && fail "processes left: $(pgrep -af "$MIREVAL_MACHINE")"
echo "idle starter: autostart entry, starts after the timeout twice, none without an existing entry, logon deletes the uninstalled program"
