#!/usr/bin/env bash
# A click on the about panel's web site link ends the saver with exit code 0
# and opens the address through the shell: the test's recording xdg-open
# stands first on PATH.
source "$(dirname "$0")/lib/desktop_run.bash"
install_product
start_x_server

mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$*" >>"$work/opened.txt"
SCRIPT
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
start_saver
open_web_site_link
expect_clean_exit "a click on the web site link"
expect_media_renamed_back
for _ in $(seq 50); do [ -s "$work/opened.txt" ] && break; sleep 0.1; done
[ "$(cat "$work/opened.txt" 2>/dev/null)" = "https://www.lirapix.example/" ] \
  || fail "the shell was asked for: $(cat "$work/opened.txt" 2>/dev/null)"
echo "desktop run: the web site link ended the saver with exit 0 and opened https://www.lirapix.example/"
