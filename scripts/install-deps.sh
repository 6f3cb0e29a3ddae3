#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the desktop host need,
# when any is missing. Runs apt-get as root, or through sudo. xfonts-base: the
# X core fonts, without which SDL's message boxes cannot show. ffmpeg and time:
# the conversion benchmark, and the source video of the desktop test of a
# converted video (the setup itself converts with the libraries).
# libwayland-dev (with wayland-scanner from libwayland-bin), wayland-protocols
# and plasma-wayland-protocols: the Wayland protocols, generated at build
# time. sway, grim, wtype and wayvnc: the Wayland tests' headless compositor,
# its screenshots, its virtual keyboard, and a lasting virtual pointer;
# kwin-wayland: a headless compositor that offers ext-idle-notify-v1, for
# the starter's test of that protocol. xscreensaver, xsecurelock, xss-lock
# (with python3-dbusmock's stand-in logind on a private bus) and swayidle:
# the programs users run the saver under, each driven by a desktop test;
# dbus-x11: the session-bus autolaunch a run must not set off.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev
  libsdl2-dev libx11-dev libxext-dev libxss-dev libxtst-dev libxrandr-dev libxinerama-dev libdbus-1-dev
  libavformat-dev libavcodec-dev libavfilter-dev libswscale-dev libswresample-dev libavutil-dev
  libfreetype-dev fonts-liberation
  xfonts-base
  xvfb xdotool x11-utils x11-xserver-utils imagemagick xdg-utils python3
  ffmpeg time
  libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols
  sway grim wtype wayvnc kwin-wayland
  xscreensaver xsecurelock xss-lock swayidle python3-dbusmock dbus-daemon dbus-x11
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
