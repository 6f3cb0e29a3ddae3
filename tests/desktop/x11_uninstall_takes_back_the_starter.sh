#!/usr/bin/env bash
# An install with --autostart, then the program's /u: the next login's
# starter runs the logon that deletes the program, finds the product
# uninstalled, removes its autostart entry and its own copy, and exits with
# 0 instead of watching forever. An entry of another machine stays.
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/starter_run.bash"
install_product_with_starter
[ -f "$entry" ] && [ -x "$starter" ] || fail "no starter installed"

MIREVAL_DIALOGS=stderr "$installed" /u >"$work/uninstall.log" 2>&1 || fail "the uninstall failed: $(cat "$work/uninstall.log")"
start_x_server
timeout 20 "$starter" --machine "$MIREVAL_MACHINE" >"$work/starter.log" 2>&1 \
  || fail "the starter did not end with 0 after the uninstall: $(cat "$work/starter.log")"
grep -q "uninstalled" "$work/starter.log" || fail "the starter did not say why: $(cat "$work/starter.log")"
[ ! -e "$installed" ] || fail "the logon left the program file"
[ ! -e "$entry" ] || fail "the autostart entry is left: $(cat "$entry")"
[ ! -e "$starter" ] || fail "the starter copy is left"

# Another machine's entry is not this starter's to take.
mkdir -p "$XDG_CONFIG_HOME/autostart"
printf '[Desktop Entry]\nExec="/elsewhere/mireval-starter" --machine "/elsewhere"\n' >"$entry"
"$setup" --logon >"$work/logon.log" 2>&1 || fail "setup --logon failed: $(cat "$work/logon.log")"
[ -e "$entry" ] || fail "another machine's autostart entry was removed"
echo "desktop uninstall: the next login's starter took back its autostart entry and its copy"
