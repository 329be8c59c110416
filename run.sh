#!/usr/bin/env bash
# Installs what is missing, builds the release build and runs the main job: the demo server, the
# add-in registered for this user and the host, kavex-outlook (see scripts/main-job.sh).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

BUILD_DIR=${KAVEX_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" -j2
exec bash scripts/main-job.sh "$BUILD_DIR" "$@"
