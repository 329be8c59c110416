#!/usr/bin/env bash
# Installs what is missing, builds the test build (AddressSanitizer and UndefinedBehaviorSanitizer,
# warnings as errors) and runs every test with CTest; then builds the Windows variant and runs its
# tests under Wine (KAVEX_WINDOWS=0 leaves that out).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh

# Let ccache share objects between clones in different folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

BUILD_DIR=${KAVEX_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKAVEX_SANITIZE=ON -DKAVEX_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-O1 -g"
cmake --build "$BUILD_DIR" -j2

source scripts/sanitizer-env.sh
ROOT=$PWD
(cd "$BUILD_DIR" && ctest --output-on-failure -j2 "$@")

if [[ ${KAVEX_WINDOWS:-1} != 0 ]]; then
  bash "$ROOT/scripts/test-windows.sh"
fi
