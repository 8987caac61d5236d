#!/usr/bin/env bash
# Fuzzes the game's readers of outside input for longer than the test suite does: builds the fuzz targets with
# clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer into build/fuzz and runs one of them on a
# copy of its seed corpus, so what it finds can be looked at before it joins tests/fuzz/corpus/.
# Usage: scripts/fuzz.sh [script|colour|image] [SECONDS]   (default: script, 600 s)
# A crash leaves crash-* in build/fuzz/findings; add that file to the target's corpus once it is mended.
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:-script}"
seconds="${2:-600}"
command -v clang++ >/dev/null || { echo "fuzzing needs clang (apt-get install clang)" >&2; exit 2; }
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSIREN_FUZZ=ON \
  -DSIREN_BENCH=OFF >/dev/null
cmake --build build/fuzz --target "fuzz_${target}" -j "${SIREN_JOBS:-$(nproc)}"
mkdir -p build/fuzz/findings "build/fuzz/corpus/${target}"
cp -n "tests/fuzz/corpus/${target}/"* "build/fuzz/corpus/${target}/"
cd build/fuzz/findings
exec ../tests/fuzz/fuzz_"${target}" -max_total_time="${seconds}" "../corpus/${target}"
