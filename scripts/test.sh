#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer,
# with warnings as errors, and runs every test; then the parsers' fuzz
# targets for a bounded time. Exits non-zero at the first step that fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=${MIREVAL_TEST_BUILD:-build-test}
cmake --preset test -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

(cd "$build" && ctest --output-on-failure -j"$(nproc)")

# The programs that run threads, again under ThreadSanitizer.
scripts/test-tsan.sh

# The programs as the demo builds them and the benchmarks (optimised, where GCC warns of more),
# also without a warning.
release=${MIREVAL_RELEASE_BUILD:-build-release}
cmake --preset release -B "$release" >/dev/null
cmake --build "$release" -j"$(nproc)" --target mireval mireval-setup mireval-starter mireval-mediagen mireval_bench

# Each display server is optional in the build: the programs without Wayland and
# without X, which ask the loader for none of the left-out server's libraries.
for server in wayland:libwayland- x11:libX; do
  one=$release-no-${server%%:*}
  cmake --preset "release-no-${server%%:*}" -B "$one" >/dev/null
  cmake --build "$one" -j"$(nproc)" --target mireval mireval-setup mireval-starter mireval-mediagen
  for program in mireval mireval-setup mireval-starter mireval-mediagen; do
    if readelf -d "$one/$program" | grep -F "NEEDED" | grep -F "[${server#*:}"; then
      echo "$one/$program needs the libraries of the server left out" >&2
      exit 1
    fi
  done
done

# The parsers' fuzz targets, for a bounded time (MIREVAL_FUZZ_SECONDS=0 skips).
if [ "${MIREVAL_FUZZ_SECONDS:-20}" != 0 ]; then
  scripts/fuzz.sh
fi
