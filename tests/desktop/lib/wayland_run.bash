# Shared steps of the Wayland desktop tests: a private headless sway (as an
# unprivileged user when the test runs as root, since sway refuses root),
# its screenshots (grim), keys (wtype), pointer (wayvnc's, moved by
# swaymsg) and outputs (swaymsg). Sourced after
# desktop_run.bash, whose machine, product and checks it shares.
compositor_pid=
keyboard_pid=
pointer_pid=
wayland_cleanup() {
  [ -n "$keyboard_pid" ] && kill "$keyboard_pid" 2>/dev/null || true
  [ -n "$pointer_pid" ] && kill "$pointer_pid" 2>/dev/null || true
  if [ -n "$compositor_pid" ]; then
    kill "$compositor_pid" 2>/dev/null || true
    wait "$compositor_pid" 2>/dev/null || true
  fi
  cleanup
}
trap wayland_cleanup EXIT

# SDL's Wayland driver and Mesa's EGL leave allocations at exit in libraries
# unloaded by then, which LSan cannot name for a suppression.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

compositor_user=mireval-wayland-test
# Becomes its arguments, run as the compositor's user: started in the
# background, the process behind $! is then the program itself, which a
# signal to $! reaches.
exec_as_compositor_user() {
  if [ "$(id -u)" -ne 0 ]; then exec "$@"; fi
  exec setpriv --reuid="$compositor_user" --regid="$compositor_user" --clear-groups "$@"
}

# A headless sway with one 1280x720 output, HEADLESS-1; WAYLAND_DISPLAY,
# XDG_RUNTIME_DIR and SWAYSOCK name it, DISPLAY is unset.
start_compositor() {
  for tool in sway swaymsg grim wtype; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
  done
  if [ "$(id -u)" -eq 0 ] && ! id "$compositor_user" >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin "$compositor_user" 2>/dev/null ||
      id "$compositor_user" >/dev/null 2>&1 || fail "cannot create the user $compositor_user for sway"
  fi
  chmod 711 "$work"
  export XDG_RUNTIME_DIR=$work/run
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  [ "$(id -u)" -eq 0 ] && chown "$compositor_user:$compositor_user" "$XDG_RUNTIME_DIR"
  printf 'output HEADLESS-1 resolution 1280x720 position 0 0\n' >"$XDG_RUNTIME_DIR/sway.config"
  unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
  exec_as_compositor_user env -i PATH=/usr/bin:/bin HOME="$XDG_RUNTIME_DIR" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$XDG_RUNTIME_DIR/sway.config" >"$work/sway.log" 2>&1 &
  compositor_pid=$!
  local socket
  for _ in $(seq 100); do
    socket=$(ls "$XDG_RUNTIME_DIR" 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -1 || true)
    SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -1 || true)
    [ -n "$socket" ] && [ -n "$SWAYSOCK" ] && break
    kill -0 "$compositor_pid" 2>/dev/null || fail "sway did not start: $(tail -5 "$work/sway.log")"
    sleep 0.1
  done
  [ -n "$socket" ] || fail "sway made no socket: $(tail -5 "$work/sway.log")"
  export WAYLAND_DISPLAY=$socket SWAYSOCK
  swaymsg -t get_outputs >/dev/null || fail "swaymsg cannot reach sway"
}

# A virtual keyboard that stays, so that the seat has a keyboard of its own
# with a keymap when a saver starts.
keep_a_keyboard() {
  [ -n "$keyboard_pid" ] && kill "$keyboard_pid" 2>/dev/null || true
  wtype -s 100000000 >/dev/null 2>&1 &
  keyboard_pid=$!
  sleep 0.3
}

# A virtual pointer that stays, so that the seat has a pointer (sway's
# headless seat has none of its own): wayvnc's, which it makes when it
# starts, with remote input only on a local port nobody connects to. The
# pointer is then moved and pressed through sway's own seat commands.
keep_a_pointer() {
  command -v wayvnc >/dev/null || fail "wayvnc is missing (scripts/install-deps.sh installs it)"
  wayvnc 127.0.0.1 "$(( 20000 + RANDOM % 20000 ))" >"$work/wayvnc.log" 2>&1 &
  pointer_pid=$!
  for _ in $(seq 50); do
    swaymsg -t get_seats | grep -q '"pointer"' && return
    kill -0 "$pointer_pid" 2>/dev/null || fail "wayvnc did not start: $(tail -3 "$work/wayvnc.log")"
    sleep 0.1
  done
  fail "the seat got no pointer from wayvnc"
}

# Moves the seat's pointer by DX DY output pixels, as one motion.
move_pointer_by() { swaymsg -q -- seat - cursor move "$1" "$2" || fail "swaymsg cursor move $*"; }

# A left click.
click_pointer() {
  swaymsg -q seat - cursor press button1 && swaymsg -q seat - cursor release button1 || fail "swaymsg cursor click"
}

# Types the keys (wtype's arguments) on a keyboard of their own, then makes
# a lasting one the newest again.
press_keys() {
  wtype "$@" || fail "wtype $*"
  keep_a_keyboard
}

# The grey-level spread of a screenshot of the whole layout (or of the
# output $2): 0 for one flat colour.
wayland_screen_spread() {
  grim ${2:+-o "$2"} "$1" || fail "grim took no screenshot"
  convert "$1" -colorspace Gray -format '%[fx:standard_deviation]' info:
}

# Waits (up to 60 s) until the output shows more than a flat colour, while
# the saver runs.
wait_for_wayland_picture() { wait_for_picture "$1" wayland_screen_spread 0.05; }

# Starts the installed saver with /s on the path given (gpu, cpu; the
# saver's own choice when none is) and waits until its picture is on the
# output.
start_wayland_saver() {
  MIREVAL_RENDERER=${1:-} "$installed" /s >"$work/saver.log" 2>&1 &
  saver_pid=$!
  wait_for_wayland_picture "the saver"
}

# The idle inhibitors sway lists for the saver's window: "none none" when
# the window holds none.
saver_idle_inhibitors() {
  swaymsg -t get_tree | python3 -c '
import json, sys
pid = int(sys.argv[1])
def walk(node):
    if node.get("pid") == pid:
        held = node.get("idle_inhibitors", {})
        print(held.get("application"), held.get("user"), node.get("inhibit_idle"))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$saver_pid"
}
