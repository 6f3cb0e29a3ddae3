#!/usr/bin/env bash
# The saver under swayidle on a headless sway, as a user configures it:
# `swayidle -w timeout N 'COMMAND'` with the path `mireval-setup
# --print-program` prints. Each key comes from a virtual keyboard wtype
# makes for it, present only for that key, as keyboards that appear with
# their first key do (a remote desktop's, an on-screen one, a Bluetooth
# keyboard waking up). The saver starts at idle with its picture on the
# output; the key ends it with exit 0 and the media under their stored
# names; it starts again at the next idle, round after round: first on a
# seat with no keyboard of its own, then with one that stays.
#
# Both used to crash SDL's keyboard handling (and leave the media renamed).
# A keyboard that enters the saver's window with its key already held: a
# tap hits that often, and a saver busy when the keyboard appears (stopped
# for a moment, as on a loaded machine) reads the keyboard's arrival and the
# held key together, every time. And a saver that starts after the seat's
# newest keyboard went while an older one stays, which the compositor has
# no keymap for: every time.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/wayland_run.bash"
command -v swayidle >/dev/null || fail "swayidle is missing (scripts/install-deps.sh installs it)"
idle_pid=
typing_pid=
trap '[ -n "$idle_pid" ] && kill "$idle_pid" 2>/dev/null; [ -n "$typing_pid" ] && kill "$typing_pid" 2>/dev/null; wayland_cleanup' EXIT

install_product
start_compositor

# The command swayidle runs through sh -c: the installed program with /s,
# its output and its exit code kept for the checks.
timeout=2
command="'$installed' /s >>'$work/saver.log' 2>&1; echo \"exit \$?\" >>'$work/runs.log'"
mkdir "$work/home"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config swayidle -w timeout "$timeout" "$command" \
  >"$work/swayidle.log" 2>&1 &
idle_pid=$!

# The saver swayidle started (under its sh -c, or the sh itself once it
# has become the program), within the timeout plus 20 s; it is then
# saver_pid.
wait_for_idle_start() {
  local shell
  for _ in $(seq $(((timeout + 20) * 10))); do
    kill -0 "$idle_pid" 2>/dev/null || fail "swayidle ended: $(cat "$work/swayidle.log")"
    for shell in $(pgrep -P "$idle_pid" || true); do
      for saver_pid in "$shell" $(pgrep -P "$shell" || true); do
        tr '\0' ' ' <"/proc/$saver_pid/cmdline" 2>/dev/null | grep -qF "$installed /s" && return 0
      done
    done
    sleep 0.1
  done
  saver_pid=
  fail "$1: swayidle started no saver within ${timeout} s plus 20: $(cat "$work/swayidle.log")"
}

# Passes when the saver swayidle started has ended within 30 s with exit
# code 0, its run the $2th.
expect_idle_run_ended() {
  for _ in $(seq 300); do
    kill -0 "$saver_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$saver_pid" 2>/dev/null && fail "$1: the saver did not end within 30 s"
  saver_pid=
  for _ in $(seq 50); do [ "$(wc -l <"$work/runs.log" 2>/dev/null || echo 0)" -ge "$2" ] && break; sleep 0.1; done
  local ended
  ended=$(sed -n "$2p" "$work/runs.log" 2>/dev/null || true)
  [ "$ended" = "exit 0" ] || fail "$1: the run ended with '${ended:-nothing}', expected exit 0"
}

# A saver that reads its connection only after the keyboard has appeared
# with its key pressed: stopped, the key held down, continued. The keyboard
# stays after the key (as a real one does), so that its going, which takes
# the focus from the saver, is not what ends the run.
key_held_while_busy() {
  kill -STOP "$saver_pid"
  wtype -P a -s 800 -p a -s 100000000 &
  typing_pid=$!
  sleep 0.4
  kill -CONT "$saver_pid"
}

# the seat's own keyboard | what | how
cases=(
  "none|a tap|wtype a"
  "none|a tap|wtype a"
  "none|a key held while the saver is busy|key_held_while_busy"
  "none|a tap|wtype a"
  "none|a key held while the saver is busy|key_held_while_busy"
  "one that stays|a tap|wtype a"
  "one that stays|a tap|wtype a"
  "one that stays|a tap|wtype a"
)
round=0
for case in "${cases[@]}"; do
  IFS='|' read -r seat what how <<<"$case"
  round=$((round + 1))
  [ "$seat" = none ] || [ -n "$keyboard_pid" ] || keep_a_keyboard
  wait_for_idle_start "round $round"
  wait_for_wayland_picture "round $round"
  $how || fail "round $round: $how"
  expect_idle_run_ended "round $round, $what (the seat's own keyboard: $seat)" "$round"
  [ -n "$typing_pid" ] && kill "$typing_pid" && typing_pid=
  expect_media_renamed_back
done
echo "swayidle: the saver started at idle $round times, with and without a keyboard of the seat's own, each ended by a key from a new virtual keyboard (taps, and keys held while it was busy) with exit 0 and the names back"
