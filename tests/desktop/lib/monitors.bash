# Shared steps of the monitor tests: RandR monitors on the private Xvfb,
# where each picture sits, and checks of a screenshot's regions. Sourced
# after desktop_run.bash.

# Xvfb keeps RandR's monitor settings only while a client is connected, or
# with -noreset: L (primary, on the screen's output) and R, exactly two.
two_monitors() {
  start_x_server 3200x1080 -noreset
  xrandr --setmonitor '*L' 1920/508x1080/286+0+0 screen >/dev/null
  xrandr --setmonitor R 1280/338x1024/270+1920+0 none >/dev/null
}

# The picture's place in a monitor WIDTH HEIGHT at X Y (as letterbox.cpp):
# prints "WxH+X+Y".
picture_in() {
  awk -v w="$1" -v h="$2" -v x="$3" -v y="$4" 'BEGIN {
    if (800 / 600 > w / h) { pw = w; ph = int(600 * w / 800); px = 0; py = int((h - ph) / 2) }
    else { ph = h; pw = int(800 * h / 600); py = 0; px = int((w - pw) / 2) }
    printf "%dx%d+%d+%d\n", pw, ph, x + px, y + py }'
}

# The largest value of any channel in a region of a screenshot, 0 to 1.
region_maximum() { convert "$1" -crop "$2" +repage -format '%[fx:maxima]' info:; }
# The grey-level spread of a region: 0 for one flat colour.
region_spread() { convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:standard_deviation]' info:; }

# The RMSE between two regions, both averaged down to 200x150.
regions_differ_by() {
  convert "$1" -crop "$2" +repage -resize '200x150!' "$work/a.png"
  convert "$1" -crop "$3" +repage -resize '200x150!' "$work/b.png"
  (compare -metric RMSE "$work/a.png" "$work/b.png" null: 2>&1 || true) | sed -E 's/.*\(([0-9.e-]+)\).*/\1/'
}

expect_black() {  # shot region what
  [ "$(region_maximum "$1" "$2")" = 0 ] || fail "$3 ($2) is not black"
}
expect_picture() {  # shot region what
  local spread
  spread=$(region_spread "$1" "$2")
  awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || fail "$3 ($2) shows no picture (deviation $spread)"
}

# The saver's windows as "WxH+X+Y", one a line, sorted.
saver_windows() {
  xwininfo -root -children | awk '/"Mireval 2"/ { print $(NF - 1) }' | sort
}

# Waits up to $2 seconds (tenths) until the saver's windows are exactly $1
# (sorted lines); fails with what there is.
expect_windows_within() {
  local wanted=$1 limit=$2 got=
  for _ in $(seq $((limit * 10))); do
    got=$(saver_windows)
    [ "$got" = "$wanted" ] && return 0
    sleep 0.1
  done
  fail "the saver's windows are $(echo $got) after ${limit} s, not $(echo $wanted)"
}
