#!/usr/bin/env bash
# The idle starter on ext-idle-notify-v1, against a real compositor that
# offers it (a headless KWin; this sway offers only org_kde_kwin_idle): it
# takes that protocol, the saver starts within the timeout plus 3 s of no
# input, and SIGTERM to the starter ends the saver it started. KWin's
# headless session has no input device and no screenshots for a test, so
# the picture and the key are the sway tests' part.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/starter_run.bash"
compositor_pid=
trap '[ -n "$starter_pid" ] && kill -9 "$starter_pid" 2>/dev/null; [ -n "$compositor_pid" ] && kill "$compositor_pid" 2>/dev/null; cleanup' EXIT
command -v kwin_wayland >/dev/null || fail "kwin_wayland is missing (scripts/install-deps.sh installs it)"

install_product
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
# The package's program carries a file capability that a container without
# privileges cannot grant, which makes its exec fail; a copy has none.
cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
# Without a session bus it runs all the same, without its desktop services.
"$work/kwin_wayland" --virtual --width 1280 --height 720 --socket wayland-test \
  --no-lockscreen --no-global-shortcuts --no-kactivities >"$work/kwin.log" 2>&1 &
compositor_pid=$!
for _ in $(seq 150); do [ -S "$XDG_RUNTIME_DIR/wayland-test" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/wayland-test" ] || fail "KWin made no socket: $(tail -5 "$work/kwin.log")"
export WAYLAND_DISPLAY=wayland-test

printf 'ScreenSaveTimeout=5\nScreenSaveActive=1\n' >"$MIREVAL_MACHINE/system-settings.txt"
start_starter
grep -q "idle protocol ext_idle_notifier_v1" "$work/starter.log" || fail "protocol: $(cat "$work/starter.log")"
grep -q "watching (timeout 5 s)" "$work/starter.log" || fail "timeout: $(cat "$work/starter.log")"

wait_for_start 8 || fail "no saver within the timeout plus 3 s: $(cat "$work/starter.log")"
sleep 1
kill -0 "$saver_pid" 2>/dev/null || fail "the started saver ended by itself: $(cat "$work/starter.log")"

terminate_starter
for _ in $(seq 100); do kill -0 "$saver_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$saver_pid" 2>/dev/null && fail "the saver outlived its starter"
saver_pid=
expect_media_renamed_back
echo "Wayland starter on ext-idle-notify-v1 (KWin): the saver started within the timeout plus 3 s, and SIGTERM to the starter ended it"
