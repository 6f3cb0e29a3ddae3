#!/usr/bin/env bash
# The installed program started by its path alone, as a daemon's programs:
# line or a locker's wrapper starts it, with no MIREVAL_MACHINE and a home
# whose default machine is empty: it plays from the machine it lies in,
# ends on a key with exit code 0 and the media back under their names, and
# makes no default machine. MIREVAL_MACHINE still names another machine.
source "$(dirname "$0")/lib/desktop_run.bash"
install_product
own_machine=$MIREVAL_MACHINE
unset MIREVAL_MACHINE
export HOME=$work/home XDG_DATA_HOME=
mkdir -p "$HOME"
# A failed start says so on standard error instead of in a box on the screen.
export MIREVAL_DIALOGS=stderr
start_x_server
start_saver
! grep -q "no screen saver is installed" "$work/saver.log" || fail "the program looked in another machine"
xdotool key --clearmodifiers a
expect_clean_exit "a key press"
expect_media_renamed_back
[ ! -e "$HOME/.local/share/mireval2" ] || fail "a default machine was made: $(find "$HOME" | head)"

"$installed" --help | grep -qF "the machine folder (now $own_machine)" \
  || fail "--help names another machine: $("$installed" --help | grep 'machine folder')"
MIREVAL_MACHINE=$work/other "$installed" --help | grep -qF "the machine folder (now $work/other)" \
  || fail "MIREVAL_MACHINE does not name the machine over the program's own"
echo "desktop run: the installed program played from its own machine without MIREVAL_MACHINE, exit 0"
