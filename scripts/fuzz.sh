#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (MIREVAL_FUZZ_SECONDS, default 20). Exits non-zero when a target finds a
# crash; the reproducer is left in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

seconds=${MIREVAL_FUZZ_SECONDS:-20}
build=${MIREVAL_FUZZ_BUILD:-build-fuzz}
cmake --preset fuzz -B "$build" >/dev/null
targets=$(cd fuzz && ls *.cpp | sed 's/\.cpp$//')
# shellcheck disable=SC2086
cmake --build "$build" -j"$(nproc)" --target $targets

export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
mkdir -p "$build/findings"
for t in $targets; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  echo "fuzzing $t for ${seconds}s"
  "$build/$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t-" "$corpus" 2>"$build/$t.log" \
    || { tail -40 "$build/$t.log" >&2; echo "fuzz: $t found a fault" >&2; exit 1; }
  grep -E 'stat::number_of_executed_units' "$build/$t.log" || true
done
echo "fuzz: no faults found"
