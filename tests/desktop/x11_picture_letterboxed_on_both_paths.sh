#!/usr/bin/env bash
# The picture on a real X server, through the CPU path and through the GPU
# path, at 800x600, 1024x768 and 1920x1080: letterboxed and centred, the bars
# black, and the picture within a small error of a frame the saver presented
# (the frame dump, taken from the decoded and composed frame).
source "$(dirname "$0")/lib/desktop_run.bash"
source "$(dirname "$0")/lib/monitors.bash"  # region_maximum
install_product

# The smallest RMSE between the screenshot's picture and the last frames the
# saver dumped, both averaged down to 200x150: colours, not the scaler's
# edges, are what must match. Both paths scale smoothly and stay below
# 0.006 at every size; nearest neighbour did not.
best_match() {
  local shot=$1 rect=$2 dumps=$3 best=1
  convert "$shot" -crop "$rect" +repage -resize '200x150!' "$work/picture.png"
  for frame in $(ls "$dumps"/frame-*.png | sort | tail -2); do
    local e
    convert "$frame" -resize '200x150!' "$work/frame.png"
    e=$( (compare -metric RMSE "$work/picture.png" "$work/frame.png" null: 2>&1 || true) | sed -E 's/.*\(([0-9.e-]+)\).*/\1/')
    best=$(awk -v a="$best" -v b="$e" 'BEGIN { print (b < a ? b : a) }')
  done
  echo "$best"
}

# Picture place in a window: the aspect kept, centred (as letterbox.cpp).
picture_rect() {
  awk -v w="$1" -v h="$2" 'BEGIN {
    if (800 / 600 > w / h) { pw = w; ph = int(600 * w / 800); px = 0; py = int((h - ph) / 2) }
    else { ph = h; pw = int(800 * h / 600); py = 0; px = int((w - pw) / 2) }
    print pw, ph, px, py }'
}

check_path_at_size() {
  local path=$1 width=$2 height=$3 dumps="$work/dump-$1-$2"
  start_x_server "${width}x${height}"
  # The GPU path under Xvfb is Mesa's GL, which its driver's unload at exit
  # leaves to the leak checker; the picture is what this test checks.
  local asan=${ASAN_OPTIONS:-}
  [ "$path" = gpu ] && asan="${asan:+$asan:}detect_leaks=0"
  MIREVAL_RENDERER=$path MIREVAL_FRAME_DUMP="$dumps:1" ASAN_OPTIONS=$asan \
    "$installed" /s >"$work/saver.log" 2>&1 &
  saver_pid=$!
  wait_for_picture "$path ${width}x$height: the saver"
  sleep 1
  # Held still, the screen shows the last frame presented, which is the
  # last dumped or, stopped between the two, the one after it.
  kill -STOP "$saver_pid"
  sleep 0.3
  import -window root "$work/shot.png"
  read -r pw ph px py < <(picture_rect "$width" "$height")
  local rect="${pw}x${ph}+${px}+${py}"
  # Bars, where the screen's aspect leaves any.
  if [ "$px" -gt 0 ]; then
    for bar in "${px}x${height}+0+0" "$((width - px - pw))x${height}+$((px + pw))+0"; do
      [ "$(region_maximum "$work/shot.png" "$bar")" = 0 ] || fail "$path ${width}x$height: bar $bar is not black"
    done
  fi
  if [ "$py" -gt 0 ]; then
    for bar in "${width}x${py}+0+0" "${width}x$((height - py - ph))+0+$((py + ph))"; do
      [ "$(region_maximum "$work/shot.png" "$bar")" = 0 ] || fail "$path ${width}x$height: bar $bar is not black"
    done
  fi
  local error
  error=$(best_match "$work/shot.png" "$rect" "$dumps")
  if [ -n "${PICTURE_SHOTS:-}" ]; then
    cp "$work/shot.png" "$PICTURE_SHOTS/shot-$path-${width}x$height.png"
    cp "$(ls "$dumps"/frame-*.png | sort | tail -1)" "$PICTURE_SHOTS/frame-$path-${width}x$height.png"
  fi
  awk -v e="$error" 'BEGIN { exit !(e < 0.01) }' \
    || fail "$path ${width}x$height: the picture at $rect is not the presented frame (RMSE $error)"
  kill -CONT "$saver_pid"
  xdotool key --clearmodifiers a
  expect_clean_exit "a key press ($path ${width}x$height)"
  echo "$path ${width}x$height: picture at $rect, bars black, RMSE $error against the presented frame"
}

for path in cpu gpu; do
  for size in "800 600" "1024 768" "1920 1080"; do
    check_path_at_size $path $size
  done
done
expect_media_renamed_back
echo "desktop picture: letterboxed, centred, black bars and the presented colours on both paths"
