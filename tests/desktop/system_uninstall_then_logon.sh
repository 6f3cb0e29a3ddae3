#!/usr/bin/env bash
# The installed program's /u on the desktop host, then the logon run by hand
# with mireval-setup --logon: afterwards the machine holds nothing of the
# product but "Version" = "-1".
source "$(dirname "$0")/lib/desktop_run.bash"
install_product
registry=$MIREVAL_MACHINE/registry.txt
system_ini=$MIREVAL_MACHINE/drive_c/WINDOWS/system.ini
grep -q '^SCRNSAVE.EXE=' "$system_ini" || fail "the install did not name the program in system.ini"

"$installed" /u >"$work/uninstall.log" 2>&1 || fail "the uninstall failed: $(cat "$work/uninstall.log")"
[ -f "$installed" ] || fail "the program went before the logon"
grep -q '"Del Mireval 2.scr"=sz:"command /c del C:\\\\WINDOWS\\\\MIREVA~1.SCR"' "$registry" \
  || fail "no run-once deletion: $(grep -i runonce -A2 "$registry")"

"$setup" --logon >"$work/logon.log" 2>&1 || fail "setup --logon failed: $(cat "$work/logon.log")"
grep -q "ran 1 RunOnce" "$work/logon.log" || fail "logon: $(cat "$work/logon.log")"
[ ! -e "$installed" ] || fail "the logon left the program file"
"$setup" --logon | grep -q "ran 0 RunOnce" || fail "a second logon ran something"

left=$(find "$MIREVAL_MACHINE/drive_c" -iname '*mireval*' -o -iname '*lirapix*')
[ -z "$left" ] || fail "files left: $left"
grep -q '^SCRNSAVE.EXE=' "$system_ini" && fail "system.ini still names the program"
# In the registry only the settings key's own path and its mark name the product.
named=$(grep -n -i 'mireval' "$registry" | grep -v -F '[HKEY_LOCAL_MACHINE\SOFTWARE\Lirapix\Screen Savers\Mireval 2]' || true)
[ -z "$named" ] || fail "the registry still names the product: $named"
section=$(awk '/^\[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lirapix\\Screen Savers\\Mireval 2\]/ { on = 1; next } /^\[/ { on = 0 } on && NF' "$registry")
[ "$section" = '"Version"=hex(1):2d,31' ] || [ "$section" = '"Version"=sz:"-1"' ] || fail "settings left: $section"
echo "desktop uninstall: the logon deleted the program; only \"Version\" = \"-1\" is left"
