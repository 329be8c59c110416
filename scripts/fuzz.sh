#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs one: scripts/fuzz.sh <target> [libFuzzer flags].
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${KAVEX_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVEX_FUZZ=ON -DKAVEX_BENCH=OFF
target=${1:?usage: scripts/fuzz.sh <fuzz target> [libFuzzer flags]}
shift
cmake --build "$BUILD_DIR" -j2 --target "$target"
exe=$(find "$BUILD_DIR/fuzz" -type f -name "$target" -perm -u+x | head -1)
# The seed corpus is the corpus folder beside the CMakeLists.txt that declares the target.
declared=$(grep -rlw --include=CMakeLists.txt -- "$target" fuzz | head -1)
corpus=$(dirname "${declared:?no fuzz/*/CMakeLists.txt declares $target}")/corpus
mkdir -p "$BUILD_DIR/corpus/$target"
"$exe" "$BUILD_DIR/corpus/$target" "$corpus" "$@"
