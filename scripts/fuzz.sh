#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs one: scripts/fuzz.sh <target> [libFuzzer flags].
# For a campaign over every target with a CPU-time budget, see scripts/fuzz-campaign.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${KAVEX_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVEX_FUZZ=ON -DKAVEX_BENCH=OFF
target=${1:?usage: scripts/fuzz.sh <fuzz target> [libFuzzer flags]}
shift
cmake --build "$BUILD_DIR" -j2 --target "$target"
# The fuzz build lists every target with its program and seed corpus folder.
IFS=$'\t' read -r _ exe corpus < <(awk -F'\t' -v t="$target" '$1 == t' "$BUILD_DIR/fuzz/targets.tsv")
mkdir -p "$BUILD_DIR/corpus/$target"
"$exe" "$BUILD_DIR/corpus/$target" "${corpus:?no seed corpus for $target}" "$@"
