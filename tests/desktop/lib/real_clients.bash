# Shared steps of the tests that run the saver under the programs users run
# it with (XScreenSaver, xsecurelock, xss-lock): a user of their own (the
# XScreenSaver daemon refuses root), with the product installed into that
# user's default machine, as the README's lines expect; the clients started
# as that user, with their own settings files, under a session bus of the
# test's own; and what each saver's end was. Sourced after desktop_run.bash,
# monitors.bash and given_window.bash.
#
# Each client runs under helpers/subreaper.py, which reaps the savers a
# client leaves behind as it ends (a locker ends before its savers) and
# writes each end into $work/NAME.ends, and which ends the whole tree, by
# process id, when the test ends.
subreaper=$(dirname "${BASH_SOURCE[0]}")/../helpers/subreaper.py
client_user=mireval-client-test
client_home=$work/home
declare -a client_reapers
desktop_pid=
saver_name="Mireval 2.scr"  # the kernel's name of the installed program

real_clients_cleanup() {
  [ -n "$desktop_pid" ] && kill "$desktop_pid" 2>/dev/null || true
  for reaper in "${client_reapers[@]}"; do kill -TERM "$reaper" 2>/dev/null || true; done
  for reaper in "${client_reapers[@]}"; do
    for _ in $(seq 50); do kill -0 "$reaper" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$reaper" 2>/dev/null || true
  done
  cleanup_given
  cleanup
}
trap real_clients_cleanup EXIT

# The machine is the user's default one (no MIREVAL_MACHINE in the clients'
# environment); the test's own calls of the setup name it.
export MIREVAL_MACHINE=$client_home/.local/share/mireval2/machine
media_folder="$MIREVAL_MACHINE/drive_c/Program Files/Lirapix/Screen Savers/Mireval 2"

# The user, its home, and the product installed into its machine.
install_for_client_user() {
  # Tests run side by side may make the user at the same time: one of them
  # gets the password file's lock.
  if [ "$(id -u)" -eq 0 ]; then
    for _ in $(seq 50); do
      id "$client_user" >/dev/null 2>&1 && break
      useradd --system --no-create-home --shell /usr/sbin/nologin "$client_user" 2>/dev/null || sleep 0.1
    done
    id "$client_user" >/dev/null 2>&1 || fail "cannot create the user $client_user for the clients"
  fi
  chmod 711 "$work"
  mkdir -p "$client_home"
  install_product
  # The leak checker's suppressions, where the user can read them.
  cp "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lsan.supp" "$work/lsan.supp"
  chmod 644 "$work/lsan.supp"
  [ "$(id -u)" -eq 0 ] && chown -R "$client_user:" "$client_home"
  return 0
}

# A file in the user's home, with the content given on standard input.
write_client_file() {  # path-below-home [mode]
  mkdir -p "$(dirname "$client_home/$1")"
  cat >"$client_home/$1"
  chmod "${2:-644}" "$client_home/$1"
  [ "$(id -u)" -eq 0 ] && chown -R "$client_user:" "$client_home"
  return 0
}

# The environment a client gets, and its savers through it: what a session
# gives (the user's home, the display, the session bus), the sanitizers'
# settings of scripts/test.sh, and SDL's software renderer (Xvfb has no GPU,
# and Mesa's unload at exit is beyond the leak checker).
client_environment() {
  printf '%s\n' PATH=/usr/bin:/bin HOME="$client_home" USER="$client_user" DISPLAY="$DISPLAY" \
    DBUS_SESSION_BUS_ADDRESS="${session_bus:-}" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}" \
    LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 "$@"
}

# The command line that runs a command as the user, in the client
# environment and the VAR=VALUE words before the command: client_argv.
client_command() {
  local -a settings=() environment
  while [[ $# -gt 0 && $1 == *=* ]]; do settings+=("$1"); shift; done
  mapfile -t environment < <(client_environment "${settings[@]}")
  client_argv=(env -i "${environment[@]}" "$@")
  if [ "$(id -u)" -eq 0 ]; then
    client_argv=(setpriv --reuid="$client_user" --regid="$client_user" --clear-groups "${client_argv[@]}")
  fi
}

# Runs a command as the user: [VAR=VALUE...] COMMAND...
as_client_user() {
  client_command "$@"
  "${client_argv[@]}"
}

# start_client NAME [VAR=VALUE...] COMMAND...: COMMAND as the user, under a
# subreaper of its own; its output in $work/NAME.log, the ends the
# subreaper sees in $work/NAME.ends, its process id in client_pid.
start_client() {
  local name=$1 reaper command
  shift
  client_command "$@"
  : >"$work/$name.ends"
  /usr/bin/python3 "$subreaper" "$work/$name.ends" "${client_argv[@]}" >"$work/$name.log" 2>&1 &
  reaper=$!
  client_reapers+=("$reaper")
  client_pid=
  for _ in $(seq 100); do
    client_pid=$(pgrep -P "$reaper" | head -1 || true)
    if [ -n "$client_pid" ]; then
      # Past the subreaper's fork, setpriv and env.
      command=$(tr '\0' ' ' <"/proc/$client_pid/cmdline" 2>/dev/null || true)
      [[ -n $command && $command != *subreaper.py* && $command != setpriv* && $command != "env -i"* ]] && return 0
    fi
    kill -0 "$reaper" 2>/dev/null || break
    sleep 0.05
  done
  fail "$name did not start: $(tail -5 "$work/$name.log")"
}

# A session bus of the test's own, for the clients and their savers (with
# none, SDL would autolaunch one through dbus-x11): session_bus is its
# address.
start_session_bus() {
  start_client session-bus dbus-daemon --session --nofork --print-address
  session_bus=
  for _ in $(seq 100); do
    session_bus=$(grep -m1 '^unix:' "$work/session-bus.log" || true)
    [ -n "$session_bus" ] && return 0
    sleep 0.05
  done
  fail "no session bus: $(cat "$work/session-bus.log")"
}

# The process ids of the savers in the process tree below PID, one a line.
savers_below() {
  local pid
  for pid in $(pgrep -P "$1" || true); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$saver_name" ] && echo "$pid"
    savers_below "$pid"
  done
  return 0
}

# Waits up to $3 seconds until exactly $2 savers run below the pid $1; they
# are then in $savers (sorted).
wait_for_savers() {  # pid count seconds what
  local got=
  for _ in $(seq $(($3 * 10))); do
    savers=$(savers_below "$1" | sort -n)
    got=$(echo "$savers" | grep -c . || true)
    [ "$got" -eq "$2" ] && return 0
    sleep 0.1
  done
  fail "$4: $got savers run, not $2"
}

# The window the saver with process id $1 was given, from its command line
# or its environment, in decimal.
given_window_of() {
  local id
  id=$(tr '\0' '\n' <"/proc/$1/cmdline" | grep -A1 -x -- '-window-id' | tail -1 || true)
  [ -n "$id" ] || id=$(tr '\0' '\n' <"/proc/$1/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
  printf '%d\n' "$id"
}

# The window's place as "WIDTHxHEIGHT+X+Y", on the root.
window_place() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { printf "%dx%d+%d+%d\n", w, h, x, y }'
}

# The saver draws no window of its own: none named for the product.
expect_no_window_of_its_own() {
  [ -z "$(saver_windows)" ] || fail "$1: the saver has windows of its own: $(saver_windows | tr '\n' ' ')"
}

# Whether XScreenSaver's graphics process has not acted on the daemon's
# last SIGTERM: on it, it logs this before it ends its hacks; now and then
# (seen with two monitors on a loaded machine, in the process the daemon
# started with --init) it never does, and no hack is ever told to end.
daemon_signal_lost() {  # daemon-log
  [ -n "$1" ] && ! awk '/killing xscreensaver-gfx/ { acted = 0 } /SIGTERM: unblanking/ { acted = 1 } END { exit !acted }' "$1"
}

# Waits up to $2 s for the process $1 to end.
process_ends_within() {  # pid seconds
  for _ in $(seq $(($2 * 10))); do
    [ -d "/proc/$1" ] || return 0
    sleep 0.1
  done
  return 1
}

# Waits up to $3 seconds until the saver with process id $1 has ended, and
# passes when its end, as the daemon's log $2 tells it, or as the subreaper
# saw it (any $work/*.ends), is exit code 0.
expect_saver_ended_with_0() {  # pid daemon-log seconds what
  local pid=$1 log=$2 what=$4 end=
  if ! process_ends_within "$pid" "$3" && daemon_signal_lost "$log"; then
    # The daemon's own signal was lost on the way to its graphics process,
    # which still runs the hack: given again, it is what the daemon sent.
    local gfx
    gfx=$(ps -o ppid= -p "$pid" | tr -d ' ')
    echo "$what: XScreenSaver's graphics process $gfx did not act on the daemon's SIGTERM; given again" >&2
    [ -n "$gfx" ] && kill -TERM "$gfx" 2>/dev/null || true
    process_ends_within "$pid" "$3" || true
  fi
  if [ -d "/proc/$pid" ]; then
    { [ -n "$log" ] && grep -v ALSA "$log" | tail -15; ps -o pid,ppid,stat,wchan:25,args -u "$client_user"; } >&2
    local told=
    daemon_signal_lost "$log" &&
      told=" (the daemon's xscreensaver-gfx has not acted on SIGTERM, twice, so it never told the saver to end)"
    fail "$what: the saver $pid did not end within $3 s$told"
  fi
  for _ in $(seq 30); do
    # XScreenSaver's words for the end of a hack it has killed: "exited
    # abnormally with status N" for every exit code, 0 included, "exited
    # normally with SIGNAME" for the signal's own end.
    end=$( ([ -n "$log" ] && grep -o "child pid $pid (.*) [a-z]* [a-z]* with .*" "$log" | tail -1 |
      sed -E 's/.*\) //; s/^exited abnormally with status ([0-9]+)$/exit \1/') || true)
    [ -n "$end" ] || end=$(cat "$work"/*.ends | awk -v p="$pid" '$1 == p { print $2, $3 }')
    [ -n "$end" ] && break
    sleep 0.1
  done
  [ "$end" = "exit 0" ] || fail "$what: the saver $pid ended with ${end:-an end nobody saw}, not exit 0"
}

# No saver runs below the pid $1, and the media have their stored names.
expect_nothing_left() {  # pid what
  local left
  left=$(savers_below "$1")
  [ -z "$left" ] || fail "$2: savers left running: $left"
  expect_media_renamed_back
}

# ~/.xscreensaver as xscreensaver-settings writes it: its header (a file
# without it is taken for one of an old version, into which the daemon
# merges every hack it knows), the settings of standard input, then the
# programs: list, one entry per argument.
write_xscreensaver_settings() {  # program-entry...
  {
    printf '# XScreenSaver Preferences File\n'
    printf '# Written by xscreensaver-settings 6.06 for %s on %s.\n' "$client_user" "$(date '+%a %b %e %H:%M:%S %Y')"
    printf '\n'
    cat
    printf 'programs:\t\t\t\t\t\t\t      \\\n'
    local entry
    for entry in "$@"; do printf '\t\t\t\t%s\t\t\t\t\\n\\\n' "$entry"; done
    printf '\n'
  } | write_client_file .xscreensaver
}

# The README's lines for the daemon and the locker, with its example path
# made the installed program's: what a user pastes.
readme=$(dirname "${BASH_SOURCE[0]}")/../../../README.md
readme_example_program="/home/me/.local/share/mireval2/machine/drive_c/WINDOWS/Mireval 2.scr"
from_readme() {  # grep-pattern: the README's one line that matches, for this install
  local line
  line=$(grep -E "$1" "$readme") || fail "the README has no line matching $1"
  [ "$(printf '%s\n' "$line" | wc -l)" = 1 ] || fail "the README has several lines matching $1"
  printf '%s' "${line//"$readme_example_program"/$installed}"
}

# The programs: entry of the README.
readme_programs_entry() { from_readme '^programs: ' | sed 's/^programs: //'; }

# The settings of a daemon that activates only on command: mode $1 (one
# with the first entry selected, or random), cycle $2, no lock, no fades.
xscreensaver_settings() {  # mode cycle
  printf 'mode:\t\t%s\n' "$1"
  [ "$1" = one ] && printf 'selected:\t0\n'
  printf 'timeout:\t0:30:00\ncycle:\t\t%s\nlock:\t\tFalse\nfade:\t\tFalse\nunfade:\t\tFalse\nsplash:\t\tFalse\n' "$2"
}

# ~/.xscreensaver with the README's entry alone, selected.
write_xscreensaver_settings_for_the_saver_alone() {
  xscreensaver_settings one 0:00:00 | write_xscreensaver_settings "$(readme_programs_entry)"
}

# The XScreenSaver daemon as the user, with verbose output (where the
# daemon tells each hack's end) in $work/xscreensaver.log; xscreensaver_pid
# is its process id. Waits until it answers its command.
start_xscreensaver() {
  start_client xscreensaver xscreensaver --no-splash --verbose
  xscreensaver_pid=$client_pid
  for _ in $(seq 100); do
    as_client_user xscreensaver-command -time >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "the XScreenSaver daemon does not answer: $(tail -5 "$work/xscreensaver.log")"
}

xscreensaver_command() {
  as_client_user xscreensaver-command "$@" >>"$work/xscreensaver-command.log" 2>&1 ||
    fail "xscreensaver-command $*: $(tail -3 "$work/xscreensaver-command.log")"
}

# The window the daemon says it started the hack with process id $1 on, in
# decimal.
daemon_window_of() {
  local id
  id=$(grep -o "in pid $1 on window 0x[0-9a-f]*" "$work/xscreensaver.log" | sed 's/.* //' | tail -1)
  [ -n "$id" ] || fail "the daemon's log names no window for the hack $1"
  printf '%d\n' "$id"
}

# The saver with process id $1 runs in the window the daemon made for it,
# which has the place $2, and it shows the picture there, letterboxed.
expect_saver_in_daemon_window() {  # pid place what
  local window place w h x y
  window=$(daemon_window_of "$1")
  [ "$(given_window_of "$1")" = "$window" ] ||
    fail "$3: the saver $1 was given $(given_window_of "$1"), the daemon's window is $window"
  place=$(window_place "$window")
  [ "$place" = "$2" ] || fail "$3: the daemon's window is at $place, not $2"
  IFS='x+' read -r w h x y <<<"$2"
  wait_for_picture_in "$(picture_in "$w" "$h" "$x" "$y")" "$1" "$3"
  expect_letterboxed_in "$x" "$y" "$w" "$h" "$3"
}

# The README's one-line wrapper for a locker, made executable, in the
# user's ~/.local/bin: locker_saver is its path.
write_readme_wrapper() {
  printf '#!/bin/sh\n%s\n' "$(from_readme "^exec '.*' /s\$")" | write_client_file .local/bin/mireval-saver 755
  locker_saver=$client_home/.local/bin/mireval-saver
}

# xsecurelock as the user, with the README's wrapper as its saver;
# xsecurelock_pid is its process id.
start_xsecurelock() {
  start_client xsecurelock XSECURELOCK_SAVER="$locker_saver" xsecurelock
  xsecurelock_pid=$client_pid
}

# The desktop under the lock: a window over the whole screen, whose
# visibility changes xev writes into $work/desktop.log. While the screen is
# covered, the last change is to VisibilityFullyObscured.
show_desktop() {  # place
  xev -geometry "$1" -name desktop -event visibility >"$work/desktop.log" 2>&1 &
  desktop_pid=$!
  for _ in $(seq 50); do grep -q "state Visibility" "$work/desktop.log" && return 0; sleep 0.1; done
  fail "the desktop window did not show: $(cat "$work/desktop.log")"
}
desktop_visibility() { grep -o 'state Visibility[A-Za-z]*' "$work/desktop.log" | sed 's/state //'; }

# A stand-in logind (python3-dbusmock's template) on the test's session bus,
# which the clients then take for the system bus, with one active session
# of the user's, $1, on seat0.
start_logind_stand_in() {
  start_client logind DBUS_SYSTEM_BUS_ADDRESS="$session_bus" /usr/bin/python3 -m dbusmock --template logind
  for _ in $(seq 100); do
    as_client_user dbus-send --bus="$session_bus" --print-reply --dest=org.freedesktop.login1 \
      /org/freedesktop/login1 org.freedesktop.DBus.Mock.AddSession string:"$1" string:seat0 \
      uint32:"$(id -u "$client_user")" string:"$client_user" boolean:true >>"$work/logind-session.log" 2>&1 && return 0
    sleep 0.1
  done
  fail "the stand-in logind took no session: $(tail -3 "$work/logind.log" "$work/logind-session.log")"
}
