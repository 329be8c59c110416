#!/usr/bin/env bash
# Runs a test program of a build in a fresh sandbox, as CTest's sandboxed entries do: its own
# registry, desktop, temp, data and settings folders, offscreen forms, the build's tools, the test
# build's sanitizer settings. The sandbox is removed afterwards.
#   scripts/run-in-sandbox.sh BUILD_DIR PROGRAM [ARGUMENTS ...]   (PROGRAM relative to BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$1 PROGRAM=$2
shift 2

sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
for sub in registry desktop tmp data config; do mkdir -m 700 "$sandbox/$sub"; done
export KAVEX_REGISTRY_DIR="$sandbox/registry" KAVEX_DESKTOP_DIR="$sandbox/desktop" \
  TMPDIR="$sandbox/tmp" XDG_DATA_HOME="$sandbox/data" XDG_CONFIG_HOME="$sandbox/config" \
  QT_QPA_PLATFORM=offscreen KAVEX_TOOLS_DIR="$PWD/$BUILD_DIR/tools" KAVEX_SOURCE_DIR="$PWD"
source scripts/sanitizer-env.sh
"$BUILD_DIR/$PROGRAM" "$@"
