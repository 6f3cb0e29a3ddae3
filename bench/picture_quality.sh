#!/usr/bin/env bash
# How faithfully the saver's picture reaches the screen at 1920x1080, against
# a plain video player, mpv with --vo=x11 (which scales with libswscale's
# bicubic), under a private Xvfb without a GPU.
#
#   bash bench/picture_quality.sh MIREVAL MIREVAL-SETUP MIREVAL-MEDIAGEN
#
# Both play the same still: a grey frame of FFmpeg's testsrc2, fine detail
# at every scale, coded as the saver's video ("DIVX" MPEG-4). Grey, because
# players turn colour into RGB differently and that would swamp the scaling.
# Each screenshot's picture (1440x1080 at x 240) is held against a Lanczos
# scale of the same decoded frame, and the PSNR of the green channel is
# printed, over the picture without its bottom-right corner (where the
# saver draws its logo). MIREVAL_RENDERER in the environment reaches the
# saver (cpu by default). Needs ffmpeg and mpv (installed when missing).
source "$(dirname "$0")/../tests/desktop/lib/desktop_run.bash"

for tool in ffmpeg mpv; do
  if ! command -v "$tool" >/dev/null; then
    sudo_cmd=; [ "$(id -u)" -ne 0 ] && sudo_cmd=sudo
    $sudo_cmd apt-get install -y --no-install-recommends "$tool" >/dev/null
  fi
done

quiet=(-loglevel error -y)
ffmpeg "${quiet[@]}" -f lavfi -i testsrc2=s=800x600 -frames:v 1 -vf format=gray "$work/still.png"
ffmpeg "${quiet[@]}" -loop 1 -framerate 22 -i "$work/still.png" -t 4 -vf format=yuv420p \
  -c:v mpeg4 -q:v 1 -vtag DIVX -an "$work/still.avi"
# The reference: the decoded frame in RGB, scaled with Lanczos.
ffmpeg "${quiet[@]}" -i "$work/still.avi" -frames:v 1 \
  -vf "format=rgb24,scale=1440:1080:flags=lanczos+accurate_rnd+full_chroma_int,format=gbrp,extractplanes=g" \
  "$work/reference.png"

# The picture's place at 1920x1080, and the logo's corner left out (the
# logo is drawn from (710, 486) of the 800x600 frame: 1278, 875 scaled).
place=1440:1080:240:0
parts=("1440:864:0:0" "1260:216:0:864")

psnr_part() {  # green plane of a screenshot's picture against the reference, one part
  ffmpeg -loglevel info -i "$1" -i "$work/reference.png" -filter_complex \
    "[0]crop=$place,format=gbrp,extractplanes=g,crop=$2[a];[1]crop=$2[b];[a][b]psnr" -f null - 2>&1 |
    grep -oE 'average:[0-9.a-z]+' | head -1 | cut -d: -f2
}

psnr_of() {  # PSNR over both parts, from their mean squared errors
  local total=0 count=0 part width height p
  for part in "${parts[@]}"; do
    IFS=: read -r width height _ _ <<<"$part"
    p=$(psnr_part "$1" "$part")
    total=$(awk -v t="$total" -v p="$p" -v n=$((width * height)) 'BEGIN { print t + n * 65025 / 10 ^ (p / 10) }')
    count=$((count + width * height))
  done
  awk -v t="$total" -v n="$count" 'BEGIN { printf "%.1f", 10 * log(65025 / (t / n)) / log(10) }'
}

install_product
cp "$work/still.avi" "$media_folder/screen0.dat"
start_x_server 1920x1080

MIREVAL_RENDERER=${MIREVAL_RENDERER:-cpu} SDL_AUDIODRIVER=dummy "$installed" /s >"$work/saver.log" 2>&1 &
saver_pid=$!
wait_for_picture "the saver"
sleep 2
import -window root "$work/saver.png"
kill -TERM "$saver_pid"; wait "$saver_pid" 2>/dev/null || true; saver_pid=

mpv --no-config --vo=x11 --ao=null --fs --loop-file=inf --really-quiet --no-osc --osd-level=0 \
  "$work/still.avi" >"$work/mpv.log" 2>&1 &
saver_pid=$!
wait_for_picture "mpv"
sleep 2
import -window root "$work/mpv.png"
kill -TERM "$saver_pid"; wait "$saver_pid" 2>/dev/null || true; saver_pid=

[ -n "${PICTURE_SHOTS:-}" ] && cp "$work/saver.png" "$work/mpv.png" "$work/reference.png" "$PICTURE_SHOTS/"
printf 'PSNR against Lanczos at 1920x1080, logo corner left out: saver (%s path) %s dB, mpv --vo=x11 %s dB\n' \
  "${MIREVAL_RENDERER:-cpu}" "$(psnr_of "$work/saver.png")" "$(psnr_of "$work/mpv.png")"
