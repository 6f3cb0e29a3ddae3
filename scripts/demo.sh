#!/usr/bin/env bash
# Builds every program the README uses, installs the product with freshly
# generated demo media into the default machine, and starts the installed
# screen saver with /s. Checks first that there is a display to show it on: an X
# server, or a Wayland compositor.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo.sh: no display: neither DISPLAY nor WAYLAND_DISPLAY is set. Run it from a desktop session" \
       "(X11 or Wayland), or start a private X server, e.g. 'Xvfb :5 & DISPLAY=:5 scripts/demo.sh'." >&2
  exit 1
fi
# In a Wayland session the saver draws through the compositor; only a
# session with an X server alone is asked whether that server answers.
if [ -z "${WAYLAND_DISPLAY:-}" ] && command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; then
  echo "demo.sh: the X display '$DISPLAY' does not answer: is the X server running, and may this user use it" \
       "(xhost, XAUTHORITY)?" >&2
  exit 1
fi

scripts/install-deps.sh

build=${MIREVAL_BUILD:-build}
cmake --preset demo -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target mireval mireval-setup mireval-mediagen mireval-starter

media=$build/demo-media
"$build"/mireval-mediagen demo "$media"
"$build"/mireval-setup --program "$build"/mireval --media "$media"
exec "$("$build"/mireval-setup --print-program)" /s
