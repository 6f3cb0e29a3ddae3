#!/usr/bin/env bash
# Builds everything, installs the product with freshly generated demo media
# into the default machine, and starts the installed screen saver with /s.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=${MIREVAL_BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIREVAL_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target mireval mireval-setup mireval-mediagen

media=$build/demo-media
"$build"/mireval-mediagen demo "$media"
"$build"/mireval-setup --program "$build"/mireval --media "$media"
exec "$("$build"/mireval-setup --print-program)" /s
