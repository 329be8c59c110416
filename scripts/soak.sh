#!/usr/bin/env bash
# The soak of the sent-email road: many sends through the add-in module against kavex-appserver
# with seeded random faults, in a fresh sandbox; prints the counts and the resident memory.
#   scripts/soak.sh [BUILD_DIR (build)] [SENDS (1000)] [SEED (7)]
# KAVEX_SOAK_BUILD=0 skips building test_addin_soak and kavex-appserver first. In a sanitizer
# build a leak at the end fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
export KAVEX_SOAK_SENDS=${2:-1000} KAVEX_SOAK_SEED=${3:-7}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
if [[ ${KAVEX_SOAK_BUILD:-1} != 0 ]]; then
  cmake --build "$BUILD_DIR" -j2 --target test_addin_soak kavex-appserver
fi

bash scripts/run-in-sandbox.sh "$BUILD_DIR" tests/addin/test_addin_soak
