#!/usr/bin/env bash
# Photographs every dialog filled with the demo firm's data, offscreen, into docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

# The release build, as run.sh makes it; KAVEX_BUILD_DIR=build-test reuses the test build instead.
BUILD_DIR=${KAVEX_BUILD_DIR:-build}
if [[ -f "$BUILD_DIR/CMakeCache.txt" ]]; then
  # Configured again with its own settings, so that new folders are seen.
  cmake -S . -B "$BUILD_DIR" >/dev/null
else
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$BUILD_DIR" -j2 --target kavex-ui-screenshots

# A sanitizer build would otherwise report the leaks of Qt and fontconfig the tests also ignore.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
mkdir -p docs/screenshots
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/tools/ui-screenshots/kavex-ui-screenshots" docs/screenshots
