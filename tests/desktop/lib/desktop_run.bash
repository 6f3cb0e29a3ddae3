# Shared steps of the desktop tests: a private X server, a machine with the
# product installed, the saver started in it, and the checks of its end.
# Sourced by the tests; each test passes the mireval, mireval-setup and
# mireval-mediagen programs as its arguments, then the test helpers
# xtest_absolute_motion (absolute XTest pointer motion to X Y) and
# window_giver (a window given to the saver, see helpers/window_giver.c).
set -euo pipefail
program=$1 setup=$2 mediagen=$3 absolute_motion=${4:-} window_giver=${5:-}

work=$(mktemp -d)
xvfb_pid=
saver_pid=
bus_pid=
cleanup() {
  [ -n "$saver_pid" ] && kill -9 "$saver_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/saver.log" ] && tail -20 "$work/saver.log" >&2
  exit 1
}

export MIREVAL_MACHINE=$work/machine

# A session bus of the test's own, as a desktop session has one: without
# it a program that asks for the session bus (libdbus, where dbus-x11 is
# installed) would autolaunch one that outlives the test and maps a window
# on its X server. x11_starts_no_session_bus.sh runs the saver without one.
start_session_bus() {
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus.address" 2>"$work/bus.log" &
  bus_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/bus.address" ] && break
    sleep 0.05
  done
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus.address")
  [ -n "$DBUS_SESSION_BUS_ADDRESS" ] || fail "no session bus for the test"
  export DBUS_SESSION_BUS_ADDRESS
}
start_session_bus

# The saver's processes carry this mark in their environment, and so does
# whatever they start: expect_nothing_left finds what outlived a run.
run_mark="MIREVAL_TEST_RUN=$work"
expect_nothing_left() {  # what
  local left=
  for environ in /proc/[0-9]*/environ; do
    grep -qzxF "$run_mark" "$environ" 2>/dev/null || continue
    local pid=${environ#/proc/}
    pid=${pid%/environ}
    left+=" $pid ($(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null))"
    kill -9 "$pid" 2>/dev/null || true
  done
  [ -z "$left" ] || fail "$1: processes of the run outlived it:$left"
}
media_folder="$MIREVAL_MACHINE/drive_c/Program Files/Lirapix/Screen Savers/Mireval 2"

install_product() {
  "$mediagen" demo "$work/media" >/dev/null
  "$setup" --program "$program" --media "$work/media" >/dev/null
  installed=$("$setup" --print-program)
  [ -x "$installed" ] || fail "no installed program at $installed"
}

# A private X server on a free display number, 1024x768 or of the size
# given (WIDTHxHEIGHT), with any further Xvfb options; one that runs already
# goes first.
start_x_server() {
  local size=${1:-1024x768}
  [ $# -gt 0 ] && shift
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -f "$work/displayfd"
  mkfifo "$work/displayfd"
  Xvfb -displayfd 3 "$@" -screen 0 "${size}x24" -nolisten tcp 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  read -r -t 20 display_number <"$work/displayfd" || fail "Xvfb did not start"
  rm -f "$work/displayfd"
  export DISPLAY=:$display_number
}

# The grey-level spread of a screenshot: 0 for one flat colour.
screen_spread() {
  import -window root "$1"
  convert "$1" -colorspace Gray -format '%[fx:standard_deviation]' info:
}

# Waits (up to 60 s, for a loaded machine) until the running saver has its
# video on the screen; $1 names the run in a failure. $2 is the command that
# screenshots and measures (screen_spread), $3 the least spread (0.02); the
# last screenshot stays in $work/first.png.
wait_for_picture() {
  local what=${1:-the saver} measure=${2:-screen_spread} least=${3:-0.02} spread=0
  for _ in $(seq 120); do
    kill -0 "$saver_pid" 2>/dev/null || fail "$what ended by itself"
    spread=$("$measure" "$work/first.png")
    awk -v s="$spread" -v least="$least" 'BEGIN { exit !(s > least) }' && return 0
    sleep 0.5
  done
  fail "no picture on the screen from $what (deviation $spread)"
}

# Starts the installed saver with /s and waits until the video is on the
# screen.
start_saver() {
  # Xvfb has no GPU: SDL's GL renderer would load the GL driver and unload it
  # again at exit, which the leak checker can no longer attribute. The
  # software renderer is what such a server offers anyway.
  env "$run_mark" SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 "$installed" /s >"$work/saver.log" 2>&1 &
  saver_pid=$!
  wait_for_picture
}

# With the saver running and its menu closed: Space, the about button, then
# the web site link, which ends the run.
open_web_site_link() {
  xdotool key space
  sleep 2
  # From the centre (400, 300) to the about button (283, 504), then to the
  # web site link (290, 188), in screen pixels of the 1024x768 screen (the
  # picture is scaled by 1.28).
  xdotool mousemove_relative -- -150 261
  sleep 0.5
  xdotool click 1
  sleep 1
  xdotool mousemove_relative -- 9 -404
  sleep 0.5
  xdotool click 1
}

# Passes when two screenshots a second apart differ: the picture plays.
# $1 names what is shown in a failure.
expect_picture_moves() {
  local what=${1:-the picture} change
  import -window root "$work/shot1.png"
  sleep 1
  import -window root "$work/shot2.png"
  change=$( (compare -metric RMSE "$work/shot1.png" "$work/shot2.png" null: 2>&1 || true) | sed -E 's/.*\(([0-9.e-]+)\).*/\1/')
  awk -v c="$change" 'BEGIN { exit !(c > 0.0005) }' || fail "$what does not move (RMSE $change)"
}

# Passes when the saver ends within $2 seconds (default 30) with exit code $3
# (default 0; "any" takes every code).
expect_exit_within() {
  local what=$1 limit=${2:-30} wanted=${3:-0}
  for _ in $(seq $((limit * 10))); do
    kill -0 "$saver_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$saver_pid" 2>/dev/null && fail "the saver did not end within ${limit} s ($what)"
  local status=0
  wait "$saver_pid" || status=$?
  saver_pid=
  [ "$wanted" = any ] || [ "$status" -eq "$wanted" ] || fail "exit code $status after $what, expected $wanted"
}

# Passes when the saver ends within 30 s with exit code 0.
expect_clean_exit() { expect_exit_within "$1"; }

expect_media_renamed_back() {
  [ -f "$media_folder/screen0.dat" ] && [ -f "$media_folder/screen1.dat" ] \
    || fail "media not renamed back: $(ls "$media_folder")"
  [ ! -e "$media_folder/screen0.avi" ] && [ ! -e "$media_folder/screen1.wav" ] \
    || fail "playing names left behind"
}

# crop_change A B GEOMETRY: how much that part of two screenshots differs.
crop_change() {
  convert "$1" -crop "$3" +repage "$work/a.png"
  convert "$2" -crop "$3" +repage "$work/b.png"
  (compare -metric RMSE "$work/a.png" "$work/b.png" null: 2>&1 || true) | sed -E 's/.*\(([0-9.e-]+)\).*/\1/'
}
expect_change() {  # what, change, at least
  awk -v c="$2" -v m="$3" 'BEGIN { exit !(c > m) }' || fail "$1 (change $2)"
}

# The help panel's key names (Space, Esc, ...) are yellow, which neither the
# demo video nor the rest of the menu shows there: the share of yellow in
# that column of a screenshot of the 1024x768 screen, 0 without the panel,
# above 0.1 with it.
help_keys=90x127+205+85  # design (160, 66) to (230, 166)
help_key_share() {
  convert "$1" -crop "$help_keys" +repage -fx '(r > 0.7 && g > 0.6 && b < 0.5) ? 1 : 0' -format '%[fx:mean]' info:
}
expect_help_panel() {  # what, screenshot, shown|hidden
  local share
  share=$(help_key_share "$2")
  if [ "$3" = shown ]; then
    awk -v s="$share" 'BEGIN { exit !(s > 0.05) }' || fail "$1 (no help panel: yellow share $share)"
  else
    awk -v s="$share" 'BEGIN { exit !(s < 0.01) }' || fail "$1 (the help panel is shown: yellow share $share)"
  fi
}

expect_still_running() {
  sleep 1
  kill -0 "$saver_pid" 2>/dev/null || fail "the saver ended after $1"
}
