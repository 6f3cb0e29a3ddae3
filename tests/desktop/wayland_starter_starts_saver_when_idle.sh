#!/usr/bin/env bash
# The idle starter in a Wayland session, against a real compositor (headless
# sway, which offers org_kde_kwin_idle): the timeout comes from the
# machine's system-settings.txt and is followed as it changes; the saver
# starts within the timeout plus 3 s, a key ends it, it starts again after
# the next idle time, not while screen saving is off, and SIGTERM to the
# starter ends the saver it started. One starter per session.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/wayland_run.bash"
source "$(dirname "$0")/lib/starter_run.bash"
trap '[ -n "$starter_pid" ] && kill -9 "$starter_pid" 2>/dev/null; wayland_cleanup' EXIT

install_product
start_compositor
keep_a_keyboard
settings=$MIREVAL_MACHINE/system-settings.txt
# A run hands back 5 s as 0 minutes, which the host refuses: 5 s stays.
printf 'ScreenSaveTimeout=5\nScreenSaveActive=1\n' >"$settings"

start_starter
grep -q "idle protocol org_kde_kwin_idle" "$work/starter.log" || fail "protocol: $(cat "$work/starter.log")"
grep -q "watching (timeout 5 s)" "$work/starter.log" || fail "timeout: $(cat "$work/starter.log")"
timeout 5 "$starter" --machine "$MIREVAL_MACHINE" 2>"$work/second.log" || fail "a second starter did not exit at once with 0"
grep -q "already watches this Wayland session" "$work/second.log" || fail "second starter: $(cat "$work/second.log")"

end_saver_with_key() {
  wait_for_wayland_picture "the started saver"
  press_keys a
  for _ in $(seq 300); do kill -0 "$saver_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$saver_pid" 2>/dev/null && fail "the started saver did not end on a key"
  for _ in $(seq 20); do grep -q "ended (exit code" "$work/starter.log" && break; sleep 0.1; done
  saver_pid=
}
for round in 1 2; do
  wait_for_start 8 || fail "round $round: no saver within the timeout plus 3 s: $(cat "$work/starter.log")"
  end_saver_with_key
  grep -c "ended (exit code 0)" "$work/starter.log" | grep -qx "$round" || fail "round $round: $(cat "$work/starter.log")"
  grep -q "ScreenSaveTimeout=5" "$settings" || fail "round $round: the run changed the timeout: $(cat "$settings")"
done

# A longer timeout, written while the starter runs, is taken without a
# restart: nothing within 5 s, a saver within 9 + 3 s.
sed -i 's/^ScreenSaveTimeout=.*/ScreenSaveTimeout=9/' "$settings"
press_keys -k Shift_L
for _ in $(seq 20); do grep -q "timeout 9 s" "$work/starter.log" && break; sleep 0.1; done
grep -q "timeout 9 s" "$work/starter.log" || fail "the new timeout was not taken: $(cat "$work/starter.log")"
wait_for_start 6 && fail "a saver started before the new timeout"
wait_for_start 7 || fail "no saver within the new timeout plus 3 s"
end_saver_with_key

# Screen saving switched off: nothing starts, until it is on again.
sed -i 's/^ScreenSaveActive=.*/ScreenSaveActive=0/' "$settings"
wait_for_start 12 && fail "a saver started with screen saving switched off"
grep -q "switched off" "$work/starter.log" || fail "no word about screen saving off: $(cat "$work/starter.log")"
sed -i 's/^ScreenSaveActive=.*/ScreenSaveActive=1/' "$settings"
press_keys -k Shift_L

# SIGTERM to the starter ends the saver it started.
wait_for_start 12 || fail "no saver after screen saving was on again"
wait_for_wayland_picture "the last started saver"
terminate_starter
kill -0 "$saver_pid" 2>/dev/null && fail "the saver outlived the starter"
grep -q "ended (exit code 0)" <(tail -3 "$work/starter.log") || fail "the saver's end: $(tail -3 "$work/starter.log")"
saver_pid=
echo "Wayland idle starter: org_kde_kwin_idle, starts within timeout + 3 s twice, follows the timeout and the flag, SIGTERM ends its saver"
