#!/usr/bin/env bash
# The setup's conversion of a user's video against one ffmpeg process doing
# the same conversion (same codecs, size, pad, rate, bit rate, key frame
# rhythm and sound coding, writing the same two files): wall and CPU time,
# the best of 3 runs of each, taken in turn, and their ratios; and the
# setup's peak resident size for a 10-second and a 10-minute 1080p H.264
# source, which must be about the same (the conversion streams).
#
#   bench/conversion_vs_ffmpeg.sh BUILD_DIR [SECONDS_OF_THE_TIMED_SOURCE]
#
# Needs the ffmpeg program (for the sources and the comparison only; the setup
# does not use it). Prints one line per figure.
set -euo pipefail
build=${1:?usage: conversion_vs_ffmpeg.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MIREVAL_MACHINE=$work/machine

source_of() {  # seconds, file
  ffmpeg -v error -f lavfi -i "testsrc2=size=1920x1080:rate=30" -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -t "$1" -c:v libx264 -preset ultrafast -c:a aac -b:a 128k "$2"
}
# Wall seconds, CPU seconds (user and system) and peak resident KiB of a command.
measure() {
  /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >/dev/null 2>&1
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/time.txt"
}
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }

source_of "$seconds" "$work/timed.mp4"
setup_wall="" setup_cpu="" ffmpeg_wall="" ffmpeg_cpu=""
for round in 1 2 3; do
  read -r wall cpu _ < <(measure "$build/mireval-setup" --program "$build/mireval" --video "$work/timed.mp4")
  setup_wall=$(best "$wall" "$setup_wall") setup_cpu=$(best "$cpu" "$setup_cpu")
  # The same conversion on the command line: the saver's video and sound track.
  read -r wall cpu _ < <(measure ffmpeg -y -v error -i "$work/timed.mp4" \
    -map 0:v -vf 'scale=800:450:flags=bicubic,pad=800:600:0:74:black,fps=22' \
    -c:v mpeg4 -vtag DIVX -b:v 3M -maxrate 6M -bufsize 6M -g 44 -flags +cgop -sc_threshold 1000000000 \
    -f avi "$work/screen0.dat" \
    -map 0:a -ar 44100 -ac 2 -c:a libmp3lame -b:a 160k -f avi "$work/screen1.dat")
  ffmpeg_wall=$(best "$wall" "$ffmpeg_wall") ffmpeg_cpu=$(best "$cpu" "$ffmpeg_cpu")
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "conversion of ${seconds} s of 1080p30 H.264+AAC, best of 3: setup ${setup_wall} s wall ${setup_cpu} s CPU," \
     "ffmpeg command line ${ffmpeg_wall} s wall ${ffmpeg_cpu} s CPU;" \
     "ratio wall $(ratio "$setup_wall" "$ffmpeg_wall"), CPU $(ratio "$setup_cpu" "$ffmpeg_cpu")"

source_of 10 "$work/short.mp4"
read -r _ _ short_kib < <(measure "$build/mireval-setup" --program "$build/mireval" --video "$work/short.mp4")
source_of 600 "$work/long.mp4"
read -r long_s _ long_kib < <(measure "$build/mireval-setup" --program "$build/mireval" --video "$work/long.mp4")
echo "peak resident size: 10 s source ${short_kib} KiB, 10 min source ${long_kib} KiB (${long_s} s)"
