#!/usr/bin/env bash
# Installs what is missing, builds the programs and the add-in of the release build and runs the
# main job, the road of one email (see scripts/main-job.sh). ./run.sh --demo plays the demo
# walk-through in the host's window when there is a display.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

BUILD_DIR=${KAVEX_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
# Only what the job runs: the server, the registry tools, the host and the add-in it loads.
cmake --build "$BUILD_DIR" -j2 --target kavex-appserver kavex-reg kavex-regsvr kavex-outlook \
  KavexPlenwiseOutlookAddin
exec bash scripts/main-job.sh "$BUILD_DIR" "$@"
