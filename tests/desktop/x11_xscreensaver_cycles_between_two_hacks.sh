#!/usr/bin/env bash
# Under the XScreenSaver daemon (6.06), as a user who has ticked two display
# modes in the settings (`mode: random` over a `programs:` list with the
# README's line and `deco`, every other installed hack unticked) and set
# `cycle:` to 5 s: after `xscreensaver-command -activate` the daemon picks
# one of the two at random at each cycle (the same one may come again, and
# the next one starts before the last has ended), and within 50 s the saver
# has had a turn with the picture in the daemon's window, ended by the
# cycle with exit code 0, and a later turn with the picture, which
# `-deactivate` ends with 0; every turn of the saver ends with 0, and at the
# end nothing of either is left running and the media have their stored
# names.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/monitors.bash"
source "$(dirname "$0")/lib/given_window.bash"
source "$(dirname "$0")/lib/real_clients.bash"
install_for_client_user
start_x_server 1024x768
start_session_bus
unticked=()
for description in /usr/share/xscreensaver/config/*.xml; do
  hack=$(basename "$description" .xml)
  [ "$hack" = deco ] || unticked+=("-				$hack --root")
done
xscreensaver_settings random 0:00:05 | write_xscreensaver_settings "$(readme_programs_entry)" "deco --root" "${unticked[@]}"
start_xscreensaver
hacks_run() { sed -n 's/.*: forked "\(.*\)" in pid .* on window .*/\1/p' "$work/xscreensaver.log" | sed 's/ .*//'; }

# Passes when the saver $1 shows the picture in the daemon's window before
# its turn ends.
picture_in_turn() {
  for _ in $(seq 60); do
    [ -d "/proc/$1" ] || return 1
    import -window root "$work/turn.png"
    awk -v s="$(region_spread "$work/turn.png" 1024x768+0+0)" 'BEGIN { exit !(s > 0.02) }' && break
    sleep 0.5
  done
  [ "$(given_window_of "$1")" = "$(daemon_window_of "$1")" ] || fail "the saver $1 is not in the daemon's window"
  letterboxed_in "$work/turn.png" 0 0 1024 768
}

xscreensaver_command -activate
ended_by_cycle=0 done_turns=" " start=$(now_ms)
while [ $(($(now_ms) - start)) -lt 50000 ]; do
  saver=$(savers_below "$xscreensaver_pid" | while read -r pid; do
    [[ $done_turns == *" $pid "* ]] || echo "$pid"; done | head -1)
  if [ -z "$saver" ]; then sleep 0.2; continue; fi
  pictured=no
  picture_in_turn "$saver" && pictured=yes
  if [ "$pictured" = yes ]; then
    if [ "$ended_by_cycle" -gt 0 ]; then
      xscreensaver_command -deactivate
      expect_saver_ended_with_0 "$saver" "$work/xscreensaver.log" 10 "a later turn, -deactivate"
      expect_nothing_left "$xscreensaver_pid" "after -deactivate"
      echo "the hacks run: $(hacks_run | sed 's/.*Mireval.*/the saver/' | tr '\n' ' ')"
      echo "the saver played again after $ended_by_cycle turns ended by the cycle with 0, and ended with 0 on -deactivate"
      exit 0
    fi
  fi
  expect_saver_ended_with_0 "$saver" "$work/xscreensaver.log" 15 "the saver's turn, ended by the cycle"
  echo "a turn of the saver $saver ended with 0 at the cycle"
  done_turns+="$saver "
  [ "$pictured" = yes ] && ended_by_cycle=$((ended_by_cycle + 1))
done
fail "within 50 s the daemon did not give the saver a turn with the picture, ended by the cycle, and a later one; it ran: $(hacks_run | tr '\n' ' ')"
