#!/usr/bin/env bash
# Builds the test programs whose code runs threads (the mouse input thread,
# the sound streaming thread, the log worker, drawing from several threads,
# the media opening on a worker while the main thread waits for it, the
# program ending with a thread still running) under ThreadSanitizer in
# build-tsan, and runs them; each case in a process of its own, as the test
# main does. Exits non-zero when a case fails or a race is reported.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${MIREVAL_TSAN_BUILD:-build-tsan}
programs=(test_cursor test_menu test_session test_sound test_platform_sound test_log test_display test_desktop_host
  test_user test_kernel test_registry test_sysparams test_setup)

cmake --preset tsan -B "$build" >/dev/null
# test_setup also starts the built program.
cmake --build "$build" -j"$(nproc)" --target "${programs[@]}" mireval

# halt_on_error makes a reported race fail its case.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
for program in "${programs[@]}"; do
  echo "== $program"
  "$build/$program"
done
