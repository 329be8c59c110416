#!/usr/bin/env bash
# The soak with real processes killed at random: kavex-outlook hosts with the add-in send mail after
# mail through walk-throughs against kavex-appserver while, at seeded random moments, the host or
# the server is killed and started again; prints the counts. In a fresh sandbox.
#   scripts/soak-kills.sh [BUILD_DIR (build)] [SENDS (200)] [SEED (7)]
# KAVEX_SOAK_BUILD=0 skips building test_e2e_soak_kills and the programs it starts first.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
export KAVEX_SOAK_KILLS_SENDS=${2:-200} KAVEX_SOAK_KILLS_SEED=${3:-7}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
if [[ ${KAVEX_SOAK_BUILD:-1} != 0 ]]; then
  cmake --build "$BUILD_DIR" -j2 --target test_e2e_soak_kills
fi

bash scripts/run-in-sandbox.sh "$BUILD_DIR" tests/e2e/test_e2e_soak_kills
