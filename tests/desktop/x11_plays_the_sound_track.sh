#!/usr/bin/env bash
# The installed screen saver plays the demo sound track on the machine's
# default sound device: SDL's disk driver, which writes every sample it
# plays to a file (no sound card needed). After 5 s and a key press the file
# must hold FFmpeg's decode of screen1.dat at the settings' volume (9400, -6
# dB, half the amplitude), in order, and end in silence.
source "$(dirname "$0")/lib/desktop_run.bash"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/heard.raw
export MIREVAL_DEBUG=1  # the debug output, with the device's underrun count, goes to the log
install_product
start_x_server
start_saver
sleep 5
xdotool key --clearmodifiers a
expect_clean_exit "a key press"

"$mediagen" pcm "$work/reference.raw" --from "$work/media/screen1.dat" --rate 44100 \
  || fail "no reference decode"
python3 - "$work/heard.raw" "$work/reference.raw" <<'PY' || fail "the sound heard is not the sound track"
import array, sys

def samples(path):
    data = array.array("h")
    with open(path, "rb") as f:
        data.frombytes(f.read())
    return data

heard, reference = samples(sys.argv[1]), samples(sys.argv[2])
gain = 10 ** ((9400 - 10000) / 2000)  # the settings' volume on the buffer's scale
if len(heard) < 2 * 44100 * 3:
    sys.exit(f"only {len(heard) / 88200:.2f} s heard")

# Playback starts at the track's start, after the device's first silent
# periods: find where the first loud stretch of the reference lies in what
# was heard, then hold a second of it against the scaled reference.
loud = next(i for i, v in enumerate(reference) if abs(v) * gain > 200) & ~1
window = 512
best, best_error = None, None
first_heard = next(i for i, v in enumerate(heard) if abs(v) > 200) & ~1
for start in range(max(0, first_heard - loud - 8192), first_heard - loud + 8192, 2):
    if start < 0 or start + loud + window > len(heard):
        continue
    error = sum(abs(heard[start + loud + i] - reference[loud + i] * gain) for i in range(0, window, 8))
    if best_error is None or error < best_error:
        best, best_error = start, error
if best is None:
    sys.exit("the track's start was not found")
span = 44100 * 2
worst = max(abs(heard[best + i] - reference[i] * gain) for i in range(0, min(span, len(reference)))
            if best + i < len(heard))
loudest = max(abs(v) for v in heard[best:best + span])
print(f"track starts at frame {best // 2}; largest difference {worst:.1f} over 1 s; loudest {loudest}")
if worst > 3:
    sys.exit(f"differs from the decode by {worst:.1f}")
expected_loudest = max(abs(v) for v in reference[:span]) * gain
if abs(loudest - expected_loudest) > 3:
    sys.exit(f"loudest {loudest}, expected {expected_loudest:.0f} at the settings' volume")
tail = heard[-2 * 4410:]  # the last 100 ms
if max(abs(v) for v in tail) > 1:
    sys.exit(f"does not end in silence (peak {max(abs(v) for v in tail)})")
PY
grep -q "DirectSound: [0-9]* underruns" "$work/saver.log" || fail "no underrun count on the debug output"
grep -h "underruns" "$work/saver.log"
expect_media_renamed_back
echo "desktop run: the sound track played at the settings' volume and ended in silence"
